/*
 * Builds one payment's summary in one of two shapes chosen by the configuration. The success shape
 * is a dark card with a collapsible property list; the details shape is a page with a large amount
 * and a cancel or refund offer. The constructor lays out the shared banner and the chosen shape,
 * then subscribes to the store so that every state is passed to render. render rebuilds the
 * labels, property rows, receipt input and banner only when the payment differs from the one last
 * shown. renderOffer runs on every state, so the update button's loading state follows the store.
 * Buttons and the receipt screen talk back by sending actions to the store through weak pointers.
 */
#include "Screens/Transactions/TransactionSummaryScreen.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Screens/Common/LoadableAlertButton.h"
#include "Screens/Namespace.h"
#include "Screens/Transactions/BannerView.h"
#include "Screens/Transactions/DateText.h"
#include "Screens/Transactions/ReceiptInputScreen.h"
#include "Screens/Transactions/TransactionSymbols.h"
#include "UI/PlainLabel.h"
#include "UI/Refit.h"
#include "UI/StyleSheet.h"
#include "UI/SystemColors.h"

namespace QM::Screens {

namespace {

// Scales the label's own point size: with a scale of 2.0, a 13-point font becomes 26 points.
UI::PlainLabel* summaryLabel(const QString& text, const char* name, QWidget* parent, qreal scale = 1.0,
                             bool bold = false) {
    auto* l = new UI::PlainLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont font = l->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(bold);
    l->setFont(font);
    return l;
}

// Only WindowText is changed, the colour a label draws its text in, blended to the given opacity.
void setInk(QLabel* l, const QColor& ink, qreal opacity) {
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, UI::SystemColors::withOpacity(ink, opacity));
    l->setPalette(palette);
}

} // namespace

TransactionSummaryScreen::TransactionSummaryScreen(std::shared_ptr<TransactionSummaryViewStore::Store> store,
                                                   TransactionSummaryViewStore::Configuration configuration,
                                                   const QString& region, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), configuration_(configuration), region_(region) {
    setObjectName(configuration_ == TransactionSummaryViewStore::Configuration::success
                      ? QStringLiteral("transactionSummary.success")
                      : QStringLiteral("transactionSummary.details"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    bannerArea_ = new QWidget(this);
    auto* bannerLayout = new QVBoxLayout(bannerArea_);
    bannerLayout->setContentsMargins(0, 8, 0, 0);
    banner_ = new BannerView(bannerArea_);
    bannerLayout->addWidget(banner_);
    layout->addWidget(bannerArea_);
    // Hidden until render finds a banner for the payment.
    bannerArea_->hide();

    // Only one builder runs, so the widgets of the other shape are never created. render and
    // renderOffer branch on the configuration before touching them: amount_ on the details page,
    // headline_ and seeDetails_ on the card.
    if (configuration_ == TransactionSummaryViewStore::Configuration::success) buildSuccessCard(layout);
    else buildDetails(layout);
    layout->addStretch(1);

    // The subscription is kept in subscription_; each published state goes straight to render.
    subscription_ =
        store_->statePublisher().subscribe([this](const TransactionDetails::State& state) { render(state); });
}

LoadableAlertButton* TransactionSummaryScreen::updateButton() const { return updateButton_; }

void TransactionSummaryScreen::buildSuccessCard(QVBoxLayout* layout) {
    auto* group = new QWidget(this);
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(16, 16, 16, 16);

    auto* card = new QWidget(group);
    card->setObjectName(QStringLiteral("successCard"));
    // Lets the style sheet's background and rounded corners paint on this plain QWidget.
    card->setAttribute(Qt::WA_StyledBackground);
    // Inverted colours: the label colour as background, the text in its opposite.
    card->setStyleSheet(QStringLiteral("#successCard { background: %1; border-radius: 16px; }")
                            .arg(UI::StyleSheet::color(UI::SystemColors::label())));
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setColor(QColor(0, 0, 0, 77));
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 0);
    card->setGraphicsEffect(shadow);
    // The ink is the page's background colour, used for every text and symbol on the card.
    const QColor ink = UI::SystemColors::background();
    QPalette inverted = card->palette();
    inverted.setColor(QPalette::WindowText, ink);
    inverted.setColor(QPalette::ButtonText, ink);
    // Children read this palette. makeProperties later takes its text colour from the card,
    // because the card is the parent of propertiesArea_.
    card->setPalette(inverted);

    auto* inside = new QVBoxLayout(card);
    inside->setContentsMargins(16, 16, 16, 16);
    auto* mark = new UI::PlainLabel(card);
    mark->setObjectName(QStringLiteral("successMark"));
    mark->setPixmap(TransactionSymbols::pixmap(QStringLiteral("checkmark.circle"), 50, ink, devicePixelRatioF()));
    mark->setContentsMargins(0, 8, 0, 8);
    inside->addWidget(mark, 0, Qt::AlignHCenter);
    headline_ = summaryLabel(QString(), "receivedHeadline", card, 2.0, true);
    headline_->setAlignment(Qt::AlignCenter);
    headline_->setWordWrap(true);
    setInk(headline_, ink, 1.0);
    inside->addWidget(headline_);
    auto* cardText = summaryLabel(QString(), "cardText", card);
    cardText->setAlignment(Qt::AlignCenter);
    cardText->setElidesAtEnd(true); // the brand is the backend's: it ends in an ellipsis, not past the card
    cardText_ = cardText;
    setInk(cardText_, ink, 0.75);
    inside->addWidget(cardText_);
    date_ = summaryLabel(QString(), "summaryDate", card);
    date_->setAlignment(Qt::AlignCenter);
    setInk(date_, ink, 0.75);
    inside->addWidget(date_);
    seeDetails_ = new QPushButton(tr("See details"), card);
    seeDetails_->setObjectName(QStringLiteral("seeDetailsButton"));
    seeDetails_->setFlat(true);
    // Puts the icon after the text.
    seeDetails_->setLayoutDirection(Qt::RightToLeft); // the text, then the chevron
    UI::StyleSheet::setLook(seeDetails_, "link");
    // The kit's ring, drawn in the card's ink so that it shows on the dark card; its room is
    // kept from the start, so the link does not move when it takes the keys.
    seeDetails_->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 2px solid transparent;"
                                              " border-radius: 8px; padding: 6px 6px; }"
                                              "QPushButton:focus { border-color: %1; }")
                                   .arg(UI::StyleSheet::color(ink)));
    inside->addWidget(seeDetails_, 0, Qt::AlignHCenter);
    // An empty layout: render fills it with property rows, which on the card sit below the link.
    propertiesArea_ = new QVBoxLayout();
    inside->addLayout(propertiesArea_);
    column->addWidget(card);

    receiptArea_ = new QWidget(group);
    auto* receiptLayout = new QVBoxLayout(receiptArea_);
    receiptLayout->setContentsMargins(0, 8, 0, 0);
    column->addWidget(receiptArea_);
    layout->addWidget(group);

    // Each click flips the rows between shown and hidden and swaps the chevron.
    connect(seeDetails_, &QPushButton::clicked, this, [this] { setViewingDetails(!isViewingDetails_); });
    // Sets the starting chevron before any payment is shown. properties_ does not exist yet, so
    // only the icon changes.
    setViewingDetails(false);
}

void TransactionSummaryScreen::buildDetails(QVBoxLayout* layout) {
    auto* stack = new QWidget(this);
    auto* column = new QVBoxLayout(stack);
    column->setContentsMargins(32, 12, 32, 0);
    column->setSpacing(0);
    amountArea_ = new QWidget(stack);
    auto* amountLayout = new QVBoxLayout(amountArea_);
    amountLayout->setContentsMargins(0, 0, 0, 12);
    auto* amount = new UI::PlainLabel(amountArea_);
    amount->setObjectName(QStringLiteral("amountText"));
    // The backend's figure stays on one line, however long: it ends in an ellipsis rather than
    // widening the page.
    amount->setElidesAtEnd(true);
    amount_ = amount;
    QFont figure = amount_->font();
    figure.setPixelSize(40);
    amount_->setFont(figure);
    amountLayout->addWidget(amount_);
    column->addWidget(amountArea_);
    // On the details page the property rows follow the amount, and their host is the stack.
    propertiesArea_ = new QVBoxLayout();
    column->addLayout(propertiesArea_);
    receiptArea_ = new QWidget(stack);
    auto* receiptLayout = new QVBoxLayout(receiptArea_);
    receiptLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(receiptArea_);
    column->addSpacing(4);
    // renderOffer fills this with the cancel or refund button.
    offerArea_ = new QVBoxLayout();
    column->addLayout(offerArea_);
    layout->addWidget(stack);
}

QWidget* TransactionSummaryScreen::makeProperties(const Transaction& transaction, QWidget* parent) const {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("transactionProperties"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(12);
    // Taking the ink from the parent gives the card's inverted colour on the success shape and the
    // normal text colour on the details page.
    const QColor ink = parent->palette().color(QPalette::WindowText);
    for (const auto& row : TransactionSummaryViewStore::properties(transaction)) {
        // A thin divider goes above the row titled "Total", matched by its exact title text.
        if (row.title == QLatin1String("Total")) {
            auto* divider = new QWidget(box);
            divider->setObjectName(QStringLiteral("propertiesDivider"));
            divider->setFixedHeight(1);
            divider->setAutoFillBackground(true);
            QPalette palette = divider->palette();
            palette.setColor(QPalette::Window, UI::SystemColors::withOpacity(ink, 0.2));
            divider->setPalette(palette);
            column->addWidget(divider);
        }
        auto* line = new QWidget(box);
        line->setObjectName(QStringLiteral("propertyRow"));
        line->setProperty("title", row.title);
        line->setProperty("value", row.value);
        // Read out as one: the title and its value.
        line->setAccessibleName(row.title + QLatin1Char(' ') + row.value);
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        auto* titleBox = new QWidget(line);
        // A fixed title width lines the values up in one column across all rows.
        titleBox->setFixedWidth(127);
        auto* titleRow = new QHBoxLayout(titleBox);
        titleRow->setContentsMargins(0, 0, 0, 0);
        titleRow->setSpacing(6);
        auto* title = summaryLabel(row.title, "propertyTitle", titleBox, 0.93);
        if (row.bold) {
            QFont semibold = title->font();
            semibold.setWeight(QFont::DemiBold);
            title->setFont(semibold);
        }
        setInk(title, ink, 0.75);
        if (!row.symbol.isEmpty()) {
            auto* icon = new UI::PlainLabel(titleBox);
            // The symbol is as tall as the title's font, so it sits level with the text.
            icon->setPixmap(TransactionSymbols::pixmap(row.symbol, title->fontMetrics().height(),
                                                       UI::SystemColors::withOpacity(ink, 0.75), devicePixelRatioF()));
            titleRow->addWidget(icon);
        }
        titleRow->addWidget(title, 1);
        h->addWidget(titleBox, 0, Qt::AlignTop);
        auto* value = summaryLabel(row.value, "propertyValue", line);
        value->setWordWrap(true);
        setInk(value, ink, 1.0);
        if (row.bold) {
            QFont semibold = value->font();
            semibold.setWeight(QFont::DemiBold);
            value->setFont(semibold);
        }
        h->addWidget(value, 1, Qt::AlignTop);
        column->addWidget(line);
        // Bold rows get 12 more pixels below them, on top of the column's 12-pixel spacing.
        if (row.bold) column->addSpacing(12);
    }
    return box;
}

void TransactionSummaryScreen::setViewingDetails(bool viewing) {
    isViewingDetails_ = viewing;
    // Points down while the rows are open and up while they are closed.
    const QString chevron = viewing ? QStringLiteral("chevron.down") : QStringLiteral("chevron.up");
    seeDetails_->setProperty("chevron", chevron);
    seeDetails_->setIcon(QIcon(TransactionSymbols::pixmap(chevron, seeDetails_->fontMetrics().height(),
                                                          UI::SystemColors::background(), devicePixelRatioF())));
    // The rows do not exist before the first render.
    if (properties_) properties_->setVisible(viewing);
    // The card, the link's parent, is refitted after rows appear or vanish.
    UI::refit(seeDetails_->parentWidget());
}

void TransactionSummaryScreen::render(const TransactionDetails::State& state) {
    const Transaction& t = state.transaction;
    // shown_ keeps a copy of the last payment shown. States that differ only in other fields, such
    // as transactionUpdate, skip the rebuild and go straight to renderOffer.
    if (!shown_ || *shown_ != t) {
        shown_ = t;
        const bool details = configuration_ == TransactionSummaryViewStore::Configuration::details;
        if (details) {
            amount_->setText(t.formattedAmount);
            // A payment with a tip shows its total in the "Total" row instead.
            amountArea_->setVisible(!t.tipAmount);
        } else {
            headline_->setText(TransactionSummaryViewStore::receivedHeadline(t));
            cardText_->setText(t.card.description());
            // The date is taken after converting to local time.
            date_->setText(DateText::abbreviated(t.createdOn.toLocalTime().date()));
        }
        // The old rows are deleted and a fresh set is built for the new payment.
        if (properties_) delete properties_.data();
        // Falls back to this widget when the layout is not yet attached to one.
        QWidget* host = propertiesArea_->parentWidget() ? propertiesArea_->parentWidget() : this;
        properties_ = makeProperties(t, host);
        propertiesArea_->addWidget(properties_);
        // The card keeps whatever open or closed state the user last chose across rebuilds.
        if (!details) properties_->setVisible(isViewingDetails_);

        // Created once, the first time a shown payment allows a receipt. After that it is only
        // shown or hidden by the next line.
        if (t.canRequestReceipt && !receipt_) {
            receipt_ = new ReceiptInputScreen(
                ReceiptInputViewStore::scope(store_), configuration_, region_,
                [store = std::weak_ptr(store_)] {
                    // The weak pointer keeps the callback from holding the store alive. If the
                    // store is gone, nothing is sent.
                    if (auto s = store.lock()) s->send(TransactionDetails::Actions::Done{});
                },
                receiptArea_);
            receiptArea_->layout()->addWidget(receipt_);
        }
        receiptArea_->setVisible(t.canRequestReceipt);

        // A banner appears only when the payment counts as canceled or refunded for this
        // configuration and Banner::make returns one; otherwise the area is hidden.
        const auto banner =
            TransactionSummaryViewStore::isCanceledOrRefunded(configuration_, t) ? Banner::make(t) : std::nullopt;
        if (banner) banner_->setBanner(*banner);
        bannerArea_->setVisible(banner.has_value());
    }
    renderOffer(state);
}

void TransactionSummaryScreen::renderOffer(const TransactionDetails::State& state) {
    if (configuration_ != TransactionSummaryViewStore::Configuration::details) return;
    // Cancel takes priority over refund when both are allowed.
    const Offer wanted = TransactionSummaryViewStore::canCancel(configuration_, state.transaction)   ? Offer::cancel
                         : TransactionSummaryViewStore::canRefund(configuration_, state.transaction) ? Offer::refund
                                                                                                     : Offer::none;
    // The button is replaced only when the kind of offer changes, so it keeps its loading state
    // across states with the same offer.
    if (wanted != offer_) {
        if (updateButton_) delete updateButton_.data();
        offer_ = wanted;
        if (wanted != Offer::none) {
            const bool cancel = wanted == Offer::cancel;
            LoadableButton::Titles titles =
                cancel ? LoadableButton::Titles{tr("Cancel Payment"), tr("Canceling\u2026"), tr("Payment Canceled"),
                                                tr("Cancellation Failed")}
                       : LoadableButton::Titles{tr("Refund Payment"), tr("Refunding\u2026"), tr("Payment Refunded"),
                                                tr("Refund Failed")};
            LoadableAlertButton::Alert alert{cancel ? tr("Confirm Cancellation") : tr("Confirm Full Refund"),
                                             cancel ? tr("Cancel Payment") : tr("Refund Payment"),
                                             tr("This action can't be undone.")};
            // cancel is captured by value and the store weakly. A confirmation that arrives after
            // the store is gone does nothing.
            auto confirm = [store = std::weak_ptr(store_), cancel] {
                auto s = store.lock();
                if (!s) return;
                if (cancel) {
                    s->environment().tracker.track(AnalyticsEvents::TappedCancel{});
                    s->send(TransactionDetails::Actions::CancelTransaction{});
                } else {
                    s->environment().tracker.track(AnalyticsEvents::TappedRefund{});
                    s->send(TransactionDetails::Actions::RefundTransaction{});
                }
            };
            updateButton_ = new LoadableAlertButton(std::move(titles), std::move(alert), std::move(confirm), this);
            updateButton_->setObjectName(cancel ? QStringLiteral("cancelPaymentButton")
                                                : QStringLiteral("refundPaymentButton"));
            offerArea_->addWidget(updateButton_);
        }
    }
    // Every state, even one that skips the rebuild, passes the store's update progress to the
    // button.
    if (updateButton_) updateButton_->setLoadingState(state.transactionUpdate);
}

} // namespace QM::Screens
