#include "UI/PlainLabel.h"

#include <algorithm>

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextLayout>

#include "UI/Namespace.h"

namespace QM::UI {

namespace {

// How narrow a layout may make a label that wraps or elides: room for a few characters, so that
// a label stays readable in a crowded row and an ordinary word keeps its line.
constexpr int kFewCharacters = 10;
// Taller than any text is laid out, for measuring.
constexpr int kUnbounded = 1 << 24;

bool isLineBreak(QChar c) { return c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator; }

// `text` in lines of at most `width`, each ending where Qt's word wrap would end it, or where the
// line ends for a word too long for a line. The text's own line breaks are kept.
QString brokenAnywhere(const QString& text, const QFont& font, int width) {
    QString flat = text;
    flat.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        QStringView part = QStringView(flat).mid(line.textStart(), line.textLength());
        while (!part.isEmpty() && part.back().isSpace()) part.chop(1);
        lines << part.toString();
    }
    layout.endLayout();
    return lines.join(u'\n');
}

// Each line of `text` ended in an ellipsis where it passes `width`.
QString elidedLines(const QString& text, const QFontMetrics& metrics, int width) {
    QString out;
    out.reserve(text.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLineBreak(text[i])) continue;
        out += metrics.elidedText(text.mid(start, i - start), Qt::ElideRight, width);
        if (i < text.size()) out += text[i];
        start = i + 1;
    }
    return out;
}

} // namespace

QString PlainLabel::brokenToWidth(const QString& text, const QFont& font, int width) {
    return brokenAnywhere(text, font, width);
}

PlainLabel::PlainLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

PlainLabel::PlainLabel(const QString& text, QWidget* parent) : PlainLabel(parent) { setText(text); }

void PlainLabel::allowKitMarkup(QLabel* label) {
    label->setTextFormat(Qt::RichText);
    label->setProperty(kitMarkupProperty, true);
}

void PlainLabel::setElidesAtEnd(bool elides) {
    if (elides_ == elides) return;
    elides_ = elides;
    updateGeometry();
    update();
}

bool PlainLabel::laysOutOwnText() const {
    // Markup, a picture and a selectable text are QLabel's to lay out.
    return !text().isEmpty() && textFormat() == Qt::PlainText && (wordWrap() || elides_) &&
           !(textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable));
}

// Where QLabel lays out its text: inside its margin and indent.
QRect PlainLabel::textRect() const {
    QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const Qt::Alignment align =
        QStyle::visualAlignment(text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, alignment());
    int inset = indent();
    if (inset < 0 && frameWidth()) inset = fontMetrics().horizontalAdvance(u'x') / 2 - margin();
    if (inset > 0) {
        if (align & Qt::AlignLeft) r.setLeft(r.left() + inset);
        if (align & Qt::AlignRight) r.setRight(r.right() - inset);
        if (align & Qt::AlignTop) r.setTop(r.top() + inset);
        if (align & Qt::AlignBottom) r.setBottom(r.bottom() - inset);
    }
    return r;
}

int PlainLabel::textFlags() const {
    const bool rightToLeft = text().isRightToLeft();
    return int(QStyle::visualAlignment(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight, alignment())) |
           Qt::TextExpandTabs | (wordWrap() ? Qt::TextWordWrap : 0) |
           (rightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
}

QString PlainLabel::shownText() const { return laysOutOwnText() ? shownText(textRect().width()) : text(); }

QString PlainLabel::shownText(int textWidth) const {
    if (textWidth <= 0) return text();
    if (!wordWrap()) return elidedLines(text(), fontMetrics(), textWidth);
    const QRect wrapped = fontMetrics().boundingRect(QRect(0, 0, textWidth, kUnbounded), textFlags(), text());
    return wrapped.width() <= textWidth ? text() : brokenAnywhere(text(), font(), textWidth);
}

int PlainLabel::heightForWidth(int width) const {
    if (!laysOutOwnText() || !wordWrap()) return QLabel::heightForWidth(width);
    const int sides = this->width() - textRect().width();
    const QString shown = shownText(width - sides);
    if (shown == text()) return QLabel::heightForWidth(width);
    const int flags = textFlags() & ~(Qt::AlignVCenter | Qt::AlignHCenter);
    const int lines = fontMetrics().boundingRect(QRect(0, 0, width - sides, kUnbounded), flags, shown).height();
    return std::max(lines + height() - textRect().height(), minimumHeight());
}

QSize PlainLabel::sizeHint() const {
    const QSize hint = QLabel::sizeHint();
    if (!laysOutOwnText() || !wordWrap()) return hint;
    // As wide as QLabel would wrap an ordinary text, not as wide as its longest word.
    const int widest = std::min(fontMetrics().averageCharWidth() * 80, maximumWidth());
    return hint.width() > widest ? QSize(widest, heightForWidth(widest)) : hint;
}

QSize PlainLabel::minimumSizeHint() const {
    QSize least = QLabel::minimumSizeHint();
    if (!laysOutOwnText()) return least;
    const int sides = width() - textRect().width();
    least.setWidth(std::min(least.width(), fontMetrics().averageCharWidth() * kFewCharacters + sides));
    return least;
}

void PlainLabel::paintEvent(QPaintEvent* event) {
    const QRect area = textRect();
    const QString shown = laysOutOwnText() ? shownText(area.width()) : text();
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    // As QLabel paints a plain text, with the text that fits in place of the whole.
    QPainter painter(this);
    drawFrame(&painter);
    QStyleOption option;
    option.initFrom(this);
    style()->drawItemText(&painter, area, textFlags(), option.palette, isEnabled(), shown, foregroundRole());
}

} // namespace QM::UI
