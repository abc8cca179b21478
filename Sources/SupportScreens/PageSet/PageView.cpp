/*
 * Builds the widget for one page in either of two themes, and picks its media from the page's
 * picture URL. The plain theme is a vertical column that centres the title, the Markdown content
 * and the media. The card theme is a black, rounded, shadowed frame whose QStackedLayout lays a
 * white-text front over the media. makeMediaSlot is shared by both themes and keeps any video
 * player in videoPlayer_. heightForWidth gives the card its fixed proportion.
 */
#include "SupportScreens/PageSet/PageView.h"

#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "SupportScreens/Common/FadeIn.h"
#include "SupportScreens/Common/LoopingVideoPlayer.h"
#include "SupportScreens/Common/RemoteImageView.h"
#include "SupportScreens/Markdown/MarkdownView.h"
#include "SupportScreens/Namespace.h"
#include "UI/PlainLabel.h"

namespace QM::SupportScreens {

namespace {
// A card's height follows from its width: a width of 280 gives 280 / 0.875 = 320.
constexpr qreal kCardAspect = 0.875; // width to height

// `scale` multiplies the label's inherited point size: 1.8 for the plain title and 1.3 for the
// card title.
QLabel* makeTitle(const QString& text, qreal scale, QWidget* parent) {
    auto* label = new UI::PlainLabel(text, parent);
    label->setObjectName(QStringLiteral("pageTitle"));
    label->setWordWrap(true);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
    return label;
}
} // namespace

// Only the URL's path is tested, so a query string has no effect. The match is case-sensitive:
// "clip.MP4" is treated as an image.
bool PageView::isVideo(const QUrl& url) { return QFileInfo(url.path()).suffix() == u"mp4"; }

PageView::PageView(const Page& page, Page::Theme theme, QWidget* parent) : QFrame(parent), page_(page), theme_(theme) {
    setObjectName(QStringLiteral("pageView"));

    if (theme_ == Page::Theme::plain) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(30, 30, 30, 30);
        // Equal stretches above and below keep the block vertically centred; the media's stretch
        // factor of 2 gives it most of the spare height.
        layout->addStretch(1);
        if (page_.title) {
            auto* title = makeTitle(*page_.title, 1.8, this);
            title->setAlignment(Qt::AlignHCenter);
            layout->addWidget(title);
            layout->addSpacing(30);
            FadeIn::apply(title, 0, 250);
        }
        if (page_.content) {
            auto* content = new MarkdownView(this);
            content->setMarkdown(*page_.content);
            layout->addWidget(content);
            FadeIn::apply(content, 500, 250);
        }
        // With no picture URL no slot is made and nothing is added.
        if (QWidget* media = makeMediaSlot()) layout->addWidget(media, 2);
        layout->addStretch(1);
        return;
    }

    // Card: the media at the back, the text in front, on black with rounded corners.
    setStyleSheet(
        QStringLiteral("#pageView { background: black; border-radius: 20px; border: 1px solid rgba(0,0,0,26); }"));
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 77));
    shadow->setBlurRadius(20);
    // A zero offset spreads the shadow evenly on all sides of the card.
    shadow->setOffset(0, 0);
    setGraphicsEffect(shadow);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    auto* stack = new QStackedLayout(this);
    // In StackAll mode every widget stays visible and the current one is raised, so the media
    // shows through behind the text.
    stack->setStackingMode(QStackedLayout::StackAll);
    auto* front = new QWidget(this);
    auto* text = new QVBoxLayout(front);
    text->setContentsMargins(16, 16, 16, 16);
    auto* tips = new UI::PlainLabel(tr("Tap to Pay Tips").toUpper(), front);
    tips->setObjectName(QStringLiteral("pageTipsLine"));
    tips->setStyleSheet(QStringLiteral("color: rgba(255,255,255,153); font-weight: 600;"));
    text->addWidget(tips);
    if (page_.title) {
        auto* title = makeTitle(*page_.title, 1.3, front);
        title->setStyleSheet(QStringLiteral("color: white;"));
        text->addWidget(title);
    }
    text->addStretch(1);
    if (page_.content) {
        MarkdownRenderer::Options options;
        // White text and light-blue links, since the card's background is black.
        options.foreground = Qt::white;
        options.link = QColor(0x9c, 0xc8, 0xff);
        auto* content = new MarkdownView(front, options);
        content->setMarkdown(*page_.content);
        text->addWidget(content);
        FadeIn::apply(content, 500, 250);
    }
    // The media is added before the front, and the front is then made current so the text sits
    // above it.
    if (QWidget* media = makeMediaSlot()) stack->addWidget(media);
    stack->addWidget(front);
    stack->setCurrentWidget(front);
}

QWidget* PageView::makeMediaSlot() {
    if (!page_.imageURL) return nullptr;
    const QUrl url = page_.imageURL->value;
    if (isVideo(url)) {
        // Kept in videoPlayer_ so loopingVideoPlayer() can hand it out; it stays null for images
        // and pages without media.
        videoPlayer_ = new LoopingVideoPlayer(url, this);
        return videoPlayer_;
    }
    auto* image = new RemoteImageView(url, RemoteImageView::Scaling::fit, 0, this);
    image->setMinimumHeight(120);
    return image;
}

// Only consulted for cards, as hasHeightForWidth is false otherwise; the division truncates toward
// zero.
int PageView::heightForWidth(int width) const { return int(width / kCardAspect); }

} // namespace QM::SupportScreens
