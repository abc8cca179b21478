/*
 * Shows, for a post-sale store, either the payment summary or a failure card, and rebuilds only
 * when the kind of content changes. render is subscribed to the store's state publisher in the
 * constructor. It chooses the summary when the state has details, and otherwise the card for
 * state.failure. Cards reach the store through a weak reference, so a card does not keep the store
 * alive.
 */
#include "Screens/Charge/PostsaleScreen.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "Screens/Namespace.h"
#include "SupportScreens/Common/MessageActionView.h"
#include "SupportScreens/Common/SupportPhone.h"

namespace QM::Screens {

using SupportScreens::MessageActionView;

MessageActionView* PostsaleScreen::failureContent(const std::shared_ptr<PostsaleViewStore::Store>& store,
                                                  Postsale::State::Failure failure, QWidget* parent) {
    using Failure = Postsale::State::Failure;
    // If the store is already gone when Try Again is tapped, the tap does nothing.
    const std::weak_ptr<PostsaleViewStore::Store> weak = store;
    const auto retry = [weak] {
        if (auto s = weak.lock()) s->send(Postsale::Actions::RetryTransaction{});
    };
    const MessageActionView::Action callUs{MessageActionView::callUsText(QColor()),
                                           [] { SupportScreens::SupportPhone::callSupport(); }};
    // Every card has the retry action as its main button and calling support as the other. Only
    // the title, message and button text differ.
    const auto card = [&](const QString& title, const QString& message, const QString& action) {
        return new MessageActionView(title, message, MessageActionView::SourceDomain::tapToPay,
                                     MessageActionView::Action{action, retry}, std::nullopt, callUs, parent);
    };
    MessageActionView* shown = nullptr;
    switch (failure) {
    case Failure::failed: shown = card(tr("Something Went Wrong"), tr("Please try again"), tr("Try Again")); break;
    case Failure::approvedButUnrecorded:
        // "Try Again" records this sale: the merchant must not be led to charge the card a second time.
        shown = card(tr("Payment Approved"),
                     tr("The card was charged, but the payment has not been recorded yet. "
                        "Try again to record it; the card will not be charged again."),
                     tr("Try Again"));
        break;
    case Failure::outcomeUnknown:
        // No answer came: a second charge could take the money twice.
        shown = card(tr("Payment Status Unknown"),
                     tr("The card may have been charged. Check Payments before charging this card again."),
                     tr("Check Payments"));
        break;
    }
    shown->setTracker(store->environment().tracker);
    // Each time the card appears, one event is tracked under "PostSale Screen".
    QObject::connect(shown, &MessageActionView::appeared, shown, [tracker = store->environment().tracker] {
        tracker.track(AnalyticsEvents::SomethingWentWrong{QStringLiteral("PostSale Screen")});
    });
    return shown;
}

PostsaleScreen::PostsaleScreen(std::shared_ptr<PostsaleViewStore::Store> store, SummaryFactory summary, QWidget* parent)
    : UI::ViewController(parent), store_(std::move(store)), summary_(std::move(summary)) {
    setObjectName(QStringLiteral("postsaleScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    subscription_ =
        store_->statePublisher().subscribe([this](const PostsaleViewStore::ViewState& state) { render(state); });
}

void PostsaleScreen::render(const PostsaleViewStore::ViewState& state) {
    // Details take precedence: while they are present, the failure value is ignored.
    const std::optional<Postsale::State::Failure> wanted = state.details ? std::nullopt : std::optional(state.failure);
    // The same kind as shown means nothing is rebuilt. A new state that still has details keeps
    // the existing summary and whatever was typed into it.
    if (content_ && wanted == shown_) return; // the summary follows its own store
    // The old content is deleted on a later event-loop turn. content_ is reassigned below.
    if (content_) content_->deleteLater();
    shown_ = wanted;
    if (!wanted) {
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("postsaleSummary"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // A page, not a stop: Tab goes from control to control, and the page follows.
        scroll->setFocusPolicy(Qt::NoFocus);
        // The sheet's close button ends it; a swipe does not.
        scroll->setProperty("interactiveDismissDisabled", true);
        auto details = PostsaleViewStore::details(store_);
        // With no factory, or a factory that returns null, an empty page is shown instead.
        QWidget* summary = summary_ ? summary_(details, scroll) : nullptr;
        if (!summary) summary = new QWidget(scroll);
        scroll->setWidget(summary);
        content_ = scroll;
    } else {
        content_ = failureContent(store_, *wanted, this);
    }
    // The new content is added after the old one, which stays in the layout until its deferred
    // deletion.
    layout()->addWidget(content_);
}

void PostsaleScreen::mousePressEvent(QMouseEvent* event) {
    // A tap outside the receipt field hides the keyboard.
    closeKeyboard();
    // The keyboard is closed before the base class handles the press.
    UI::ViewController::mousePressEvent(event);
}

} // namespace QM::Screens
