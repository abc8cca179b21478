/*
 * Builds a framed message card from top to bottom: an icon picked from the source domain, a bold,
 * enlarged and wrapped title, the wrapped message, then one button for each action that is given,
 * in the order primary, secondary, call-us. The card emits appeared each time the program shows
 * it, but not when the window system shows it again.
 */
#include "UI/MessageActionView.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

#include "UI/StyleSheet.h"

namespace QM::UI {

namespace {
// The button is a child of the card, and its click slot uses the card as its context, so the
// connection goes when the card goes. An Action with an empty function gives a button whose click
// does nothing.
QPushButton* makeButton(const MessageActionView::Action& action, const char* name, QWidget* parent) {
    auto* button = new QPushButton(action.title, parent);
    button->setObjectName(QString::fromLatin1(name));
    QObject::connect(button, &QPushButton::clicked, parent, [fn = action.action] {
        if (fn) fn();
    });
    return button;
}
} // namespace

MessageActionView::MessageActionView(const QString& title, const QString& message, SourceDomain sourceDomain,
                                     std::optional<Action> action, std::optional<Action> secondaryAction,
                                     std::optional<Action> callUsAction, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("messageActionView"));
    StyleSheet::setLook(this, "card");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("messageIcon"));
    // transactionDeclined takes the critical icon and webFeature the information icon; any other
    // domain, tapToPay for one, takes the warning icon.
    const auto pixmap = sourceDomain == SourceDomain::transactionDeclined ? QStyle::SP_MessageBoxCritical
                        : sourceDomain == SourceDomain::webFeature        ? QStyle::SP_MessageBoxInformation
                                                                          : QStyle::SP_MessageBoxWarning;
    icon->setPixmap(style()->standardIcon(pixmap).pixmap(48, 48));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);

    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("messageTitle"));
    QFont font = titleLabel->font();
    font.setBold(true);
    // The title is scaled from the label's inherited size, so a 10 pt default gives 13 pt.
    font.setPointSizeF(font.pointSizeF() * 1.3);
    titleLabel->setFont(font);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setWordWrap(true);
    layout->addWidget(titleLabel);

    auto* messageLabel = new QLabel(message, this);
    messageLabel->setObjectName(QStringLiteral("messageText"));
    messageLabel->setAlignment(Qt::AlignCenter);
    messageLabel->setWordWrap(true);
    layout->addWidget(messageLabel);

    if (action) {
        auto* b = makeButton(*action, "messagePrimaryAction", this);
        StyleSheet::styleActionButton(b);
        layout->addWidget(b);
    }
    if (secondaryAction) {
        auto* b = makeButton(*secondaryAction, "messageSecondaryAction", this);
        StyleSheet::styleTertiaryButton(b);
        layout->addWidget(b);
    }
    if (callUsAction) {
        auto* b = makeButton(*callUsAction, "messageCallUsAction", this);
        StyleSheet::setLook(b, "link");
        // A long sentence: let it wrap inside the card.
        auto* text = new QLabel(callUsAction->title, b);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        b->setText(QString());
        auto* inner = new QVBoxLayout(b);
        inner->setContentsMargins(4, 4, 4, 4);
        inner->addWidget(text);
        // The button's inner layout leaves 4 px of margin on each side of the wrapped label.
        b->setMinimumHeight(48);
        layout->addWidget(b);
    }
}

void MessageActionView::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored; only shows that the program makes emit appeared.
    if (!event->spontaneous()) emit appeared();
}

} // namespace QM::UI
