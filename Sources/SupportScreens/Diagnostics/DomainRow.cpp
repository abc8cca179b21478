/*
 * A row widget that shows a host name and a mark telling whether that host can be reached. The
 * mark starts as not reachable and changes only through setReachable. While the row is shown, a
 * callback registered with the shared reachability manager feeds it. A non-spontaneous hide or the
 * destructor stops that watch. watching_ records whether a watch is running, so each start is
 * paired with at most one stop.
 */
#include "SupportScreens/Diagnostics/DomainRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QShowEvent>

#include "SupportContent/DomainReachabilityManager.h"
#include "SupportScreens/Namespace.h"
#include "UI/PlainLabel.h"

namespace QM::SupportScreens::DiagnosticsAndLogs {

DomainRow::DomainRow(QString domain, QWidget* parent) : QWidget(parent), domain_(std::move(domain)) {
    setObjectName(QStringLiteral("domainRow"));
    setProperty("domain", domain_);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    auto* host = new UI::PlainLabel(domain_, this);
    host->setObjectName(QStringLiteral("domainName"));
    // A host name set from outside may be longer than the row: it ends in an ellipsis, and is
    // still read out whole.
    host->setElidesAtEnd(true);
    layout->addWidget(host);
    layout->addStretch(1);
    mark_ = new UI::PlainLabel(this);
    mark_->setObjectName(QStringLiteral("reachabilityMark"));
    layout->addWidget(mark_);
    // isReachable() reads false, and the mark shows the failure look, until the first report
    // arrives.
    setReachable(false);
}

DomainRow::~DomainRow() {
    // Only a watch this row actually started is stopped, so a row whose start failed makes no stop
    // call.
    if (watching_) SupportContent::DomainReachabilityManager::shared().stopMonitoring(domain_);
}

void DomainRow::setReachable(bool reachable) {
    reachable_ = reachable;
    mark_->setText(reachable ? QStringLiteral("✔") : QStringLiteral("✖"));
    mark_->setStyleSheet(reachable ? QStringLiteral("color: #34c759; font-weight: bold;")
                                   : QStringLiteral("color: #ff3b30; font-weight: bold;"));
    mark_->setToolTip(reachable ? tr("Reachable") : tr("Not reachable"));
}

void DomainRow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as a restored window, and start no
    // watch. Returning while already watching avoids registering the same domain twice.
    if (event->spontaneous() || watching_) return;
    // The manager may call back after the row is destroyed; the QPointer is null by then, so the
    // callback does nothing.
    QPointer<DomainRow> self = this;
    // A watch that cannot start is dropped: the row keeps its last mark.
    watching_ = SupportContent::DomainReachabilityManager::shared()
                    .startMonitoring(domain_,
                                     [self](bool reachable) {
                                         if (self) self->setReachable(reachable);
                                     })
                    .isSuccess();
}

void DomainRow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Mirrors showEvent: only a non-spontaneous hide stops the watch, and only when one is
    // running.
    if (event->spontaneous() || !watching_) return;
    SupportContent::DomainReachabilityManager::shared().stopMonitoring(domain_);
    // Cleared so that the next show starts a new watch and the destructor makes no second stop
    // call.
    watching_ = false;
}

} // namespace QM::SupportScreens::DiagnosticsAndLogs
