#pragma once

#include <memory>

#include <QWidget>

#include <Quillmark/Quillmark.h>

#include "CannedServices.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;

// The sample host's window, as a merchant's app would have it: the kit's configuration, a
// button for every entry of QM, the reason the kit gave when it was dismissed and every
// notification the kit posted.
class SampleWindow : public QWidget {
    Q_OBJECT
public:
    explicit SampleWindow(QWidget* parent = nullptr);

    QM::Configuration configuration() const;
    QM::LoginProvider loginProvider() const;
    QM::Completion completion();

    void startTapToPay();
    void makeTapToPayController();
    void stop();

    // The four web features, each started (presented by the kit) or made (shown by this host).
    enum class WebFeature { paymentForm, invoicing, checkoutPages, fullQuillmark };
    void startWebFeature(WebFeature feature);
    void makeWebFeature(WebFeature feature);

    QString lastDismissal() const;
    // Every reason the kit gave, oldest first.
    QStringList dismissals() const { return dismissals_; }
    QStringList notifications() const { return notifications_; }

private:
    void showDismissal(QM::DismissalReason reason);
    void showMade(QWidget* controller, const QString& title);
    // The configuration for a flow about to start; the canned modes play the outside services here.
    QM::Configuration startingConfiguration();

    QComboBox* mode_ = nullptr;
    QComboBox* provider_ = nullptr;
    QComboBox* closeStyle_ = nullptr;
    QCheckBox* confirmClose_ = nullptr;
    QCheckBox* fallBack_ = nullptr;
    QLabel* dismissal_ = nullptr;
    QPlainTextEdit* log_ = nullptr;
    QStringList notifications_;
    QStringList dismissals_;
    std::shared_ptr<void> observation_;
    QWidget* madeController_ = nullptr;
    CannedServices services_;
};
