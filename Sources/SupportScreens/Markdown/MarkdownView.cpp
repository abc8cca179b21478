#include "SupportScreens/Markdown/MarkdownView.h"

#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QResizeEvent>
#include <QScrollBar>

#include "SupportScreens/Namespace.h"
#include "UI/URLOpener.h"

namespace QM::SupportScreens {

MarkdownView::MarkdownView(QWidget* parent, MarkdownRenderer::Options options)
    : QTextBrowser(parent), options_(options) {
    setObjectName(QStringLiteral("markdownView"));
    setOpenLinks(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
    document()->setDocumentMargin(0);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) { UI::URLOpener::openLink(url); });
}

void MarkdownView::setMarkdown(const QString& markdown) {
    markdown_ = markdown;
    MarkdownRenderer::render(markdown, document(), options_);
    updateGeometry();
}

int MarkdownView::heightForWidth(int width) const {
    QTextDocument* doc = document();
    const qreal old = doc->textWidth();
    doc->setTextWidth(width);
    const int height = int(std::ceil(doc->size().height()));
    doc->setTextWidth(old);
    return height;
}

QSize MarkdownView::sizeHint() const {
    const int width = std::max(200, this->width());
    return {width, heightForWidth(width)};
}

QSize MarkdownView::minimumSizeHint() const {
    return {50, markdown_.isEmpty() ? 0 : heightForWidth(std::max(200, width()))};
}

void MarkdownView::resizeEvent(QResizeEvent* event) {
    QTextBrowser::resizeEvent(event);
    if (event->size().width() != event->oldSize().width()) updateGeometry();
}

} // namespace QM::SupportScreens
