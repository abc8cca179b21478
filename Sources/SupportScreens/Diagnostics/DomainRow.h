#pragma once

#include <QWidget>

#include "SupportScreens/Namespace.h"

class QLabel;

namespace QM::SupportScreens::DiagnosticsAndLogs {

// A host and its reachability mark; it watches the host while it is shown.
class DomainRow : public QWidget {
    Q_OBJECT
public:
    explicit DomainRow(QString domain, QWidget* parent = nullptr);
    ~DomainRow() override;

    QString domain() const { return domain_; }
    bool isReachable() const { return reachable_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setReachable(bool reachable);

    QString domain_;
    bool reachable_ = false;
    bool watching_ = false;
    QLabel* mark_ = nullptr;
};

} // namespace QM::SupportScreens::DiagnosticsAndLogs
