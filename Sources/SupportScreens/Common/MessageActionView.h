#pragma once

#include <functional>
#include <optional>

#include <QFrame>

#include "SupportScreens/Common/Tracker.h"
#include "SupportScreens/Namespace.h"

class QLabel;

namespace QM::SupportScreens {

// The kit's full-screen message card: an icon for where the message comes from, a bold
// title, a message, an optional line inviting the user to call support, and up to two
// actions at the bottom. Each caller decides the texts and what the actions do.
class MessageActionView : public QFrame {
    Q_OBJECT
public:
    enum class SourceDomain { tapToPay, webFeature, transactionDeclined };
    struct Action {
        QString title;
        std::function<void()> action;
    };

    MessageActionView(const QString& title, const QString& message, SourceDomain sourceDomain,
                      std::optional<Action> action = std::nullopt, std::optional<Action> secondaryAction = std::nullopt,
                      std::optional<Action> callUsAction = std::nullopt, QWidget* parent = nullptr);

    // The call-us sentence as shown, with the support number in the link colour.
    static QString callUsText(const QColor& linkColor);
    // Where a tap on the call-us line is tracked.
    void setTracker(Tracker tracker) { tracker_ = std::move(tracker); }

signals:
    void appeared();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void colourCallUs();

    QLabel* callUs_ = nullptr;
    Tracker tracker_;
};

} // namespace QM::SupportScreens
