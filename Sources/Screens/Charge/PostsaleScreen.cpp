#include "Screens/Charge/PostsaleScreen.h"

#include <QApplication>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Architecture/Analytics/Analytics.h"
#include "Support/Screens/Common/MessageActionView.h"
#include "Support/Screens/Common/SupportPhone.h"

namespace QM::Screens {

using Support::MessageActionView;

MessageActionView* PostsaleScreen::failureContent(const std::shared_ptr<PostsaleViewStore::Store>& store,
                                                  bool isApprovedButUnrecorded, QWidget* parent) {
    const std::weak_ptr<PostsaleViewStore::Store> weak = store;
    const MessageActionView::Action tryAgain{tr("Try Again"), [weak] {
                                                 if (auto s = weak.lock()) s->send(Postsale::Actions::RetryTransaction{});
                                             }};
    const MessageActionView::Action callUs{MessageActionView::callUsText(QColor()), [] { Support::SupportPhone::callSupport(); }};
    // After an approved sale whose record failed, "Try Again" records that sale: the
    // merchant must not be led to charge the card a second time.
    auto* card = isApprovedButUnrecorded
                     ? new MessageActionView(tr("Payment Approved"),
                                             tr("The card was charged, but the payment has not been recorded yet. "
                                                "Try again to record it; the card will not be charged again."),
                                             MessageActionView::SourceDomain::tapToPay, tryAgain, std::nullopt, callUs, parent)
                     : new MessageActionView(tr("Something Went Wrong"), tr("Please try again"),
                                             MessageActionView::SourceDomain::tapToPay, tryAgain, std::nullopt, callUs, parent);
    QObject::connect(card, &MessageActionView::appeared, card, [] {
        Analytics::shared().track(AnalyticsEvents::SomethingWentWrong{QStringLiteral("PostSale Screen")});
    });
    return card;
}

PostsaleScreen::PostsaleScreen(std::shared_ptr<TapToPayStore> store, SummaryFactory summary, QWidget* parent)
    : UI::ViewController(parent), store_(PostsaleViewStore::scope(store)), summary_(std::move(summary)) {
    setObjectName(QStringLiteral("postsaleScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    subscription_ = store_->statePublisher().subscribe([this](const PostsaleViewStore::ViewState& state) { render(state); });
}

void PostsaleScreen::render(const PostsaleViewStore::ViewState& state) {
    const Shown wanted = state.details                   ? Shown::summary
                         : state.isApprovedButUnrecorded ? Shown::unrecorded
                                                         : Shown::failure;
    if (wanted == shown_ && content_) return; // the summary follows its own store
    if (content_) content_->deleteLater();
    shown_ = wanted;
    if (wanted == Shown::summary) {
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("postsaleSummary"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // The sheet's close button ends it; a swipe does not.
        scroll->setProperty("interactiveDismissDisabled", true);
        auto details = PostsaleViewStore::details(store_);
        QWidget* summary = summary_ ? summary_(details, scroll) : nullptr;
        if (!summary) summary = new QWidget(scroll);
        scroll->setWidget(summary);
        content_ = scroll;
    } else {
        content_ = failureContent(store_, wanted == Shown::unrecorded, this);
    }
    layout()->addWidget(content_);
}

void PostsaleScreen::mousePressEvent(QMouseEvent* event) {
    // A tap outside the receipt field hides the keyboard.
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    UI::ViewController::mousePressEvent(event);
}

} // namespace QM::Screens
