/*
 * Shows rendered Markdown at the size of its content instead of scrolling: both scroll bars are
 * off and heightForWidth lays the document out at a given width to report the height it needs.
 * setMarkdown renders through MarkdownRenderer and puts the view in the Tab chain only when an
 * anchor exists. While it has focus, the link selected with the keys is found from the text
 * cursor's selection; showLink and paintEvent use that rectangle to ring it and scroll enclosing
 * QScrollAreas to it. Activated links go to URLOpener.
 */
#include "SupportScreens/Markdown/MarkdownView.h"

#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>

#include "SupportScreens/Namespace.h"
#include "UI/Keys.h"
#include "UI/StyleSheet.h"
#include "UI/URLOpener.h"

namespace QM::SupportScreens {

MarkdownView::MarkdownView(QWidget* parent, MarkdownRenderer::Options options)
    : QTextBrowser(parent), options_(options) {
    setObjectName(QStringLiteral("markdownView"));
    // Off, so a click only emits anchorClicked and the browser itself never navigates.
    setOpenLinks(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
    document()->setDocumentMargin(0);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) { UI::URLOpener::openLink(url); });
    setFocusPolicy(Qt::NoFocus); // until a document with links comes
}

void MarkdownView::setMarkdown(const QString& markdown) {
    markdown_ = markdown;
    MarkdownRenderer::render(markdown, document(), options_);
    // A page without links drops out of the Tab chain.
    setFocusPolicy(hasLinks() ? Qt::TabFocus : Qt::NoFocus);
    // The needed height depends on the new text, so layouts must ask again.
    updateGeometry();
}

bool MarkdownView::hasLinks() const {
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor()) return true;
    return false;
}

// Only Tab and Shift+Tab are redirected; focus from a click or any other reason leaves the cursor
// where it is.
void MarkdownView::focusInEvent(QFocusEvent* event) {
    QTextBrowser::focusInEvent(event);
    const bool forward = event->reason() == Qt::TabFocusReason;
    if (!forward && event->reason() != Qt::BacktabFocusReason) return;
    // Tab lands on the first link (Shift+Tab on the last), never on the page around them.
    QTextCursor edge(document());
    edge.movePosition(forward ? QTextCursor::Start : QTextCursor::End);
    setTextCursor(edge);
    // From the document's edge the browser's own link stepping selects the first link going
    // forward, or the last going back.
    focusNextPrevChild(forward);
}

void MarkdownView::focusOutEvent(QFocusEvent* event) {
    QTextBrowser::focusOutEvent(event);
    // Repaints so the ring, drawn only while focused, disappears.
    viewport()->update();
}

void MarkdownView::keyPressEvent(QKeyEvent* event) {
    // Only a fresh press, not auto-repeat, and only while a link is selected; it is replayed as a
    // Return press, which QTextBrowser takes as activating the selected link.
    if (UI::Keys::isSpace(event) && !event->isAutoRepeat() && !linkWithTheKeys().isEmpty()) {
        QKeyEvent open(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QTextBrowser::keyPressEvent(&open);
        event->accept();
        return;
    }
    QTextBrowser::keyPressEvent(event);
}

bool MarkdownView::focusNextPrevChild(bool next) {
    const bool moved = QTextBrowser::focusNextPrevChild(next);
    // After each step the newly selected link is ringed and scrolled into view; once focus has
    // left, nothing more is done.
    if (hasFocus()) showLink();
    return moved;
}

QRect MarkdownView::linkWithTheKeys() const {
    const QTextCursor link = textCursor();
    // Without focus or a selection the rect is empty, which callers take as no link.
    if (!hasFocus() || !link.hasSelection()) return {};
    QTextCursor start = link;
    start.setPosition(link.selectionStart());
    QTextCursor end = link;
    end.setPosition(link.selectionEnd());
    // The union of the start and end caret rects; for a link broken across lines it covers the box
    // spanning both ends.
    return cursorRect(start).united(cursorRect(end));
}

void MarkdownView::showLink() {
    viewport()->update();
    const QRect link = linkWithTheKeys();
    if (link.isEmpty()) return;
    // Walks every ancestor; each QScrollArea whose content contains this view is scrolled, so
    // nested scroll areas all bring the link into view.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        auto* scroll = qobject_cast<QScrollArea*>(w);
        if (!scroll || !scroll->widget() || !scroll->widget()->isAncestorOf(this)) continue;
        const QPoint centre = viewport()->mapTo(scroll->widget(), link.center());
        // Margins of half the link's size plus 20 px keep the whole link and some space around it
        // visible.
        scroll->ensureVisible(centre.x(), centre.y(), link.width() / 2 + 20, link.height() / 2 + 20);
    }
}

void MarkdownView::paintEvent(QPaintEvent* event) {
    QTextBrowser::paintEvent(event);
    const QRect link = linkWithTheKeys();
    if (link.isEmpty()) return;
    // The kit's ring round the link with the keys, as round its other stops.
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(UI::StyleSheet::ringColor(palette().color(QPalette::Highlight)), 3));
    // Grown 3 px sideways and 1 px up and down so the 3 px pen clears the text.
    painter.drawRoundedRect(QRectF(link).adjusted(-3, -1, 3, 1), 5, 5);
}

int MarkdownView::heightForWidth(int width) const {
    QTextDocument* doc = document();
    const qreal old = doc->textWidth();
    // Lays out at the asked width, reads the height, then restores the old width so asking leaves
    // the shown layout unchanged; the height is rounded up so the last line is never cut.
    doc->setTextWidth(width);
    const int height = int(std::ceil(doc->size().height()));
    doc->setTextWidth(old);
    return height;
}

QSize MarkdownView::sizeHint() const {
    // Never below 200 wide, for example before the first layout while width() is still small.
    const int width = std::max(200, this->width());
    return {width, heightForWidth(width)};
}

QSize MarkdownView::minimumSizeHint() const {
    // Empty text needs no height; otherwise the minimum is the full text's height at the current
    // width, so the view is not squeezed.
    return {50, markdown_.isEmpty() ? 0 : heightForWidth(std::max(200, width()))};
}

void MarkdownView::resizeEvent(QResizeEvent* event) {
    QTextBrowser::resizeEvent(event);
    // Only a width change can change the needed height.
    if (event->size().width() != event->oldSize().width()) updateGeometry();
}

} // namespace QM::SupportScreens
