/*
 * Builds one teaching page from a fixed per-kind content table: a title, an illustration of a card
 * or a phone, and numbered instruction lines, each wrapped in a hanging-indent paragraph. The
 * constructor lays these out top to bottom and keeps the labels. viewWillAppear hides those same
 * stored widgets, and viewDidAppear then slides them in on a staggered schedule.
 */
#include "Screens/TapToPay/OnboardingEducationScreen.h"

#include <QLabel>
#include <QVBoxLayout>

#include "Screens/Namespace.h"
#include "Screens/TapToPay/EducationIllustration.h"
#include "Screens/TapToPay/Entrance.h"
#include "Screens/TapToPay/TitleLabel.h"
#include "UI/PlainLabel.h"

namespace QM::Screens {

namespace {
struct Page {
    QString title;
    QStringList instructions;
};

// Any kind other than cardPay gets the phone wallet page, so a new Kind added later would fall
// through to it.
Page page(OnboardingEducationScreen::Kind kind) {
    if (kind == OnboardingEducationScreen::Kind::cardPay)
        return {QStringLiteral("Take a card payment"),
                {QStringLiteral("1. Enter the amount and tap Charge."),
                 QStringLiteral("2. Ask the customer to hold their card flat against the top of your iPhone."),
                 QStringLiteral("3. Keep the card still until the checkmark shows."),
                 QStringLiteral("4. Hand the card back once the payment is done.")}};
    return {QStringLiteral("Take a phone wallet payment"),
            {QStringLiteral("1. Enter the amount and tap Charge."),
             QStringLiteral("2. Ask the customer to open their wallet and hold their phone near the top of yours."),
             QStringLiteral("3. Keep both phones together until the checkmark shows.")}};
}
} // namespace

QString OnboardingEducationScreen::indentedInstruction(const QString& text) {
    // The text is HTML-escaped before it goes into the paragraph, so a "<" or "&" in an
    // instruction shows as written. The negative text-indent pulls the first line back to the left
    // edge while wrapped lines stay 20 px in, which leaves the leading number hanging.
    return QStringLiteral("<p style=\"margin-left:20px; text-indent:-20px;\">%1</p>").arg(text.toHtmlEscaped());
}

OnboardingEducationScreen::OnboardingEducationScreen(Kind kind, QWidget* parent)
    : UI::ViewController(parent), kind_(kind) {
    setObjectName(kind == Kind::cardPay ? QStringLiteral("cardPayEducationScreen")
                                        : QStringLiteral("phonePayEducationScreen"));
    const Page content = page(kind);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 32, 24, 24);
    layout->setSpacing(14);

    titleLabel_ = makeTitleLabel(content.title, this);
    layout->addWidget(titleLabel_);

    imageView_ = new EducationIllustration(
        kind == Kind::cardPay ? EducationIllustration::Subject::card : EducationIllustration::Subject::phone, this);
    layout->addWidget(imageView_, 0, Qt::AlignHCenter);

    for (const auto& line : content.instructions) {
        auto* label = new UI::PlainLabel(indentedInstruction(line), this);
        label->setObjectName(QStringLiteral("instructionLabel"));
        UI::PlainLabel::allowKitMarkup(label); // a hanging indent round the escaped line
        label->setWordWrap(true);
        layout->addWidget(label);
        instructionsLabels_.append(label);
    }
    // The stretch takes the spare height, so the content stays packed at the top instead of
    // spreading down the page.
    layout->addStretch();
}

void OnboardingEducationScreen::viewWillAppear() {
    hideForEntrance(titleLabel_);
    hideForEntrance(imageView_);
    // Every instruction label is hidden as well, so none shows in place before viewDidAppear
    // animates it in.
    for (auto* label : instructionsLabels_) hideForEntrance(label);
}

void OnboardingEducationScreen::viewDidAppear() {
    // The title starts at once from 40 px to the left and the image at 200 ms. The instructions
    // follow from 400 ms: with the three phone-wallet lines they start at 400, 500 and 600 ms.
    animateEntrance(titleLabel_, QPoint(-40, 0), 0);
    animateEntrance(imageView_, QPoint(), 200);
    // The lines rise into place one after another, a tenth of a second apart.
    for (int i = 0; i < instructionsLabels_.size(); ++i)
        animateEntrance(instructionsLabels_[i], QPoint(0, 20), 400 + i * 100);
}

} // namespace QM::Screens
