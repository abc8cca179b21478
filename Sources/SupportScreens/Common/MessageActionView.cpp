/*
 * Builds a full-screen message card from top to bottom: an icon chosen by source domain, a title
 * and message grouped as one accessible element, an optional call-us link button, then up to two
 * action buttons pinned under a stretch. The call-us sentence is rich text with the phone number
 * coloured. colourCallUs rebuilds it at construction, on every show and on every palette change,
 * so the number follows the link colour of whatever style reaches the card. showEvent also emits
 * appeared for non-spontaneous shows.
 */
#include "SupportScreens/Common/MessageActionView.h"

#include <QApplication>

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "SupportScreens/Common/SupportPhone.h"
#include "SupportScreens/Namespace.h"
#include "UI/ButtonStyle.h"
#include "UI/PlainLabel.h"
#include "UI/StyleSheet.h"
#include "UI/Symbols.h"
#include "UI/SystemColors.h"

namespace QM::SupportScreens {

namespace {
// The click lambda captures its own copy of the action's std::function and skips an empty one, so
// an Action with only a title gives a button that does nothing.
QPushButton* makeButton(const MessageActionView::Action& action, const char* name, const UI::ButtonStyle& look,
                        QWidget* parent) {
    auto* button = new QPushButton(action.title, parent);
    button->setObjectName(QString::fromLatin1(name));
    look.apply(button);
    button->setFixedHeight(50);
    QObject::connect(button, &QPushButton::clicked, parent, [fn = action.action] {
        if (fn) fn();
    });
    return button;
}

// The pixmap is rendered at the parent's device pixel ratio, so it stays sharp on high-density
// screens. Tap to pay gets an 88-point blue symbol; the other two domains get a 72-point
// label-coloured triangle, in outline or filled.
QLabel* makeIcon(MessageActionView::SourceDomain domain, QWidget* parent) {
    using Symbol = UI::Symbols::Symbol;
    auto* icon = new UI::PlainLabel(parent);
    icon->setObjectName(QStringLiteral("messageIcon"));
    icon->setAlignment(Qt::AlignCenter);
    const qreal ratio = parent->devicePixelRatioF();
    switch (domain) {
    case MessageActionView::SourceDomain::tapToPay:
        icon->setPixmap(UI::Symbols::pixmap(Symbol::tapToPayIcon, 88, UI::SystemColors::blue(), ratio));
        break;
    case MessageActionView::SourceDomain::webFeature:
        icon->setPixmap(UI::Symbols::pixmap(Symbol::exclamationTriangle, 72, UI::SystemColors::label(), ratio));
        break;
    case MessageActionView::SourceDomain::transactionDeclined:
        icon->setPixmap(UI::Symbols::pixmap(Symbol::exclamationTriangleFill, 72, UI::SystemColors::label(), ratio));
        break;
    }
    return icon;
}

// The font is the inherited one scaled: with a 12-point base, 1.6 gives the title 19.2 points and
// 1.25 gives the message 15. The colour is set through the WindowText palette role.
QLabel* makeText(const QString& text, const char* name, qreal scale, bool bold, const QColor& color, QWidget* parent) {
    auto* label = new UI::PlainLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(bold);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}
} // namespace

// The icon has 36 pixels of spacing above it and 93 below, and the texts have 20 after them, all
// inside 20-pixel margins. The stretch placed before the actions keeps them at the bottom whatever
// the message length.
MessageActionView::MessageActionView(const QString& title, const QString& message, SourceDomain sourceDomain,
                                     std::optional<Action> action, std::optional<Action> secondaryAction,
                                     std::optional<Action> callUsAction, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("messageActionView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addSpacing(36);
    layout->addWidget(makeIcon(sourceDomain, this));
    layout->addSpacing(93);

    // Title and message are read out as one element.
    auto* texts = new QWidget(this);
    texts->setObjectName(QStringLiteral("messageTexts"));
    // Joining title and message with a newline lets a screen reader speak both as one element
    // instead of two.
    texts->setAccessibleName(title + QLatin1Char('\n') + message);
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(50);
    column->addWidget(makeText(title, "messageTitle", 1.6, true, UI::SystemColors::label(), texts));
    column->addWidget(makeText(message, "messageText", 1.25, false, UI::SystemColors::secondaryLabel(), texts));
    layout->addWidget(texts);
    layout->addSpacing(20);

    if (callUsAction) {
        // Only the sentence shows; the caller's title is for its own records.
        auto* button = new QPushButton(this);
        button->setObjectName(QStringLiteral("messageCallUsAction"));
        button->setCursor(Qt::PointingHandCursor);
        UI::StyleSheet::setLook(button, "link");
        // The sentence sits in a label inside the button because a QPushButton's own text can
        // neither wrap nor carry rich text. The label is transparent for mouse events, so clicks
        // reach the button.
        callUs_ = new UI::PlainLabel(button);
        callUs_->setObjectName(QStringLiteral("messageCallUsText"));
        callUs_->setWordWrap(true);
        callUs_->setAlignment(Qt::AlignCenter);
        UI::PlainLabel::allowKitMarkup(callUs_); // the kit's own link colour round the escaped number
        callUs_->setAttribute(Qt::WA_TransparentForMouseEvents);
        QFont caption = callUs_->font();
        caption.setPointSizeF(caption.pointSizeF() * 0.85);
        callUs_->setFont(caption);
        auto* inner = new QVBoxLayout(button);
        inner->setContentsMargins(4, 4, 4, 4);
        inner->addWidget(callUs_);
        button->setMinimumHeight(40);
        // Sets the text at once so the line is filled before the first show; shows and palette
        // changes redo it.
        colourCallUs();
        // After fn returns, only the local tracker copy is used, never a member, and the tap is
        // tracked after the action has run.
        connect(button, &QPushButton::clicked, this, [this, fn = callUsAction->action] {
            const Tracker tracker = tracker_; // the action may close this card
            if (fn) fn();
            tracker.track(AnalyticsEvents::TappedCallUs{});
        });
        layout->addWidget(button);
    }
    layout->addStretch(1);
    // The primary button goes above the secondary. Either may be absent, and with neither the
    // stretch fills the bottom.
    if (action) layout->addWidget(makeButton(*action, "messagePrimaryAction", UI::ButtonStyle::action(), this));
    if (secondaryAction)
        layout->addWidget(
            makeButton(*secondaryAction, "messageSecondaryAction", UI::ButtonStyle::secondary(false), this));
}

// Both translated halves and the formatted number are HTML-escaped, so the only markup is the
// colour span. linkColor.name() gives the #rrggbb form, and the spaces around the span separate it
// from the two halves.
QString MessageActionView::callUsText(const QColor& linkColor) {
    return tr("If this problem persists, call us toll-free at").toHtmlEscaped() +
           QStringLiteral(" <span style=\"color:%1\">%2</span> ")
               .arg(linkColor.name(), SupportPhone::formatted().toHtmlEscaped()) +
           tr("for assistance.").toHtmlEscaped();
}

void MessageActionView::colourCallUs() {
    // The palette's link colour is the host's link colour, or its primary colour. A card that no
    // kit style reached (a sheet of its own) would show the platform's link blue: it takes the
    // kit's default primary colour instead.
    if (!callUs_) return;
    // The comparison is by exact colour value, so a host link colour that equals the application's
    // own is also replaced by the kit default.
    QColor link = palette().color(QPalette::Link);
    if (link == QApplication::palette().color(QPalette::Link)) link = UI::ButtonStyle::primary(Style::defaultStyle());
    callUs_->setText(callUsText(link));
}

void MessageActionView::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    // PaletteChange also arrives when a parent's palette propagates down, so a restyle recolours
    // the number without rebuilding the card.
    if (event->type() == QEvent::PaletteChange) colourCallUs();
}

void MessageActionView::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    colourCallUs();
    // Spontaneous shows come from the window system, for example a restored window. appeared
    // therefore fires only when the application itself shows the card.
    if (!event->spontaneous()) emit appeared();
}

} // namespace QM::SupportScreens
