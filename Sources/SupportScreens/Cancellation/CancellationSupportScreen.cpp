/*
 * Builds the screen shown after a cancelled card read: the "cancellation" page set above a "Try
 * again" button and a manual card entry button. Both constructors go through build. The shorter
 * one uses the system clock and the shared package manager, while the longer one takes both from
 * its caller. Each tap records its analytics event first and only then calls the matching action.
 * The event is tracked even when that action is left empty.
 */
#include "SupportScreens/Cancellation/CancellationSupportScreen.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "SupportContent/PackageManager.h"
#include "SupportScreens/Namespace.h"
#include "UI/ButtonStyle.h"

namespace QM::SupportScreens {

CancellationSupportScreen::CancellationSupportScreen(Actions actions, Tracker tracker, QWidget* parent)
    : UI::ViewController(parent), actions_(std::move(actions)), tracker_(std::move(tracker)) {
    // The lambda reads the shared manager's package only when the page set calls it, not when the
    // screen is built.
    build(SystemClock::shared(), [] { return SupportContent::Package::Manager::shared().package(); });
}

CancellationSupportScreen::CancellationSupportScreen(Actions actions, Tracker tracker, std::shared_ptr<Clock> clock,
                                                     PageSetView::PackageSource source, QWidget* parent)
    : UI::ViewController(parent), actions_(std::move(actions)), tracker_(std::move(tracker)) {
    build(std::move(clock), std::move(source));
}

void CancellationSupportScreen::build(std::shared_ptr<Clock> clock, PageSetView::PackageSource source) {
    setObjectName(QStringLiteral("cancellationSupportScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    // Stretch factor 1 gives the page set all spare height, so the two buttons stay at the bottom.
    layout->addWidget(new PageSetView(QStringLiteral("cancellation"), SupportContent::Page::Theme::plain,
                                      std::move(clock), std::move(source), this),
                      1);
    layout->addStretch(0);

    auto* tryAgain = new QPushButton(tr("Try again"), this);
    tryAgain->setObjectName(QStringLiteral("tryAgainButton"));
    UI::ButtonStyle::action().apply(tryAgain);
    layout->addWidget(tryAgain);
    auto* keyIn = new QPushButton(tr("Key in card manually"), this);
    keyIn->setObjectName(QStringLiteral("keyInManuallyButton"));
    UI::ButtonStyle::tertiary(std::nullopt, QColor(Qt::gray)).apply(keyIn);
    layout->addWidget(keyIn);

    connect(tryAgain, &QPushButton::clicked, this, [this] {
        tracker_.track(AnalyticsEvents::CancellationSupportTryAgain{});
        // An unset action is skipped rather than called, so a screen built with empty Actions
        // still tracks its taps.
        if (actions_.tryAgain) actions_.tryAgain();
    });
    connect(keyIn, &QPushButton::clicked, this, [this] {
        tracker_.track(AnalyticsEvents::CancellationSupportOpenVirtualTerminal{});
        // Same order as above: the tap is tracked before the action runs.
        if (actions_.openManualCardEntry) actions_.openManualCardEntry();
    });
}

} // namespace QM::SupportScreens
