#include "Screens/TapToPay/NotEnabledScreen.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "Screens/Namespace.h"
#include "Screens/TapToPay/SupportHelp.h"
#include "Screens/TapToPay/TitleLabel.h"
#include "SupportScreens/Common/SupportPhone.h"
#include "UI/ButtonStyle.h"
#include "UI/PlainLabel.h"
#include "UI/StyleSheet.h"
#include "UI/URLOpener.h"

namespace QM::Screens {

QString NotEnabledScreen::contactText(const Style& style, const QColor& secondary) {
    const QColor link = style.colors.linkColor.value_or(style.colors.primaryColor);
    return QStringLiteral(
               "<p align=\"center\"><span style=\"color:%1\">If you have questions, call us toll-free at<br/></span>"
               "<span style=\"color:%2\">%3</span><span style=\"color:%1\"> for assistance.</span></p>")
        .arg(secondary.name(), link.name(), SupportScreens::SupportPhone::formatted().toHtmlEscaped());
}

NotEnabledScreen::NotEnabledScreen(std::shared_ptr<OnboardingViewStore::Store> store, const Style& style,
                                   QWidget* parent)
    : UI::ViewController(parent), store_(std::move(store)) {
    setObjectName(QStringLiteral("notEnabledScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 48, 24, 24);
    layout->setSpacing(16);

    auto* title = makeTitleLabel(QStringLiteral("Tap to Pay isn't enabled for your account"), this);
    layout->addWidget(title);

    auto* subtitle = new UI::PlainLabel(
        QStringLiteral("Your account can't take Tap to Pay payments yet. We can help you get it set up."), this);
    subtitle->setObjectName(QStringLiteral("subtitleLabel"));
    subtitle->setWordWrap(true);
    layout->addWidget(subtitle);
    layout->addStretch();

    auto* contact = new QPushButton(this);
    contact->setObjectName(QStringLiteral("contactButton"));
    UI::StyleSheet::setLook(contact, "link");
    contact->setCursor(Qt::PointingHandCursor);
    auto* text = new UI::PlainLabel(contactText(style, palette().color(QPalette::PlaceholderText)), contact);
    text->setObjectName(QStringLiteral("contactText"));
    UI::PlainLabel::allowKitMarkup(text); // the kit's link colour round the escaped number
    text->setWordWrap(true);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont caption = text->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.9);
    text->setFont(caption);
    auto* inner = new QVBoxLayout(contact);
    inner->setContentsMargins(4, 4, 4, 4);
    inner->addWidget(text);
    contact->setMinimumHeight(52);
    connect(contact, &QPushButton::clicked, this,
            [] { UI::URLOpener::open(QUrl(QStringLiteral("tel://") + SupportScreens::SupportPhone::number())); });
    layout->addWidget(contact);

    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("helpButton"));
    UI::ButtonStyle::tertiary().apply(help);
    connect(help, &QPushButton::clicked, this, [this] { presentSupportHome(this, store_); });
    layout->addWidget(help);
}

} // namespace QM::Screens
