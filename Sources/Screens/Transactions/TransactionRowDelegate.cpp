/*
 * Paints each row of the payments list from the model's roles, using IsHeaderRole to choose
 * between a short day title and a taller payment row. A payment row puts the kind icon at the
 * leading inset and a chevron at the trailing one. The space between them is split into a top half
 * for the amount and an optional badge, and a bottom half for the card and the time. The room left
 * for the amount and the card shrinks by whatever sits beside them before they are elided.
 * sizeHint reports the same two heights that paint lays out into.
 */
#include "Screens/Transactions/TransactionRowDelegate.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>

#include "Screens/Namespace.h"
#include "Screens/Transactions/TransactionListModel.h"
#include "Screens/Transactions/TransactionSymbols.h"
#include "UI/SystemColors.h"

namespace QM::Screens {

namespace {
constexpr int kDayTitleHeight = 40;
constexpr int kPaymentRowHeight = 64;
constexpr int kRowInset = 16;
constexpr int kTextGap = 8;
const QColor kBadgeBackground(0xf2, 0xf2, 0xf7);

// `text` on one line, ended in an ellipsis where it passes `width`.
QString elided(const QString& text, const QFont& font, int width) {
    QString line = text;
    // Line and paragraph breaks become spaces, so the whole text is measured and elided as a
    // single line.
    for (QChar& c : line)
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) c = u' ';
    // The room goes negative when the badge or the time is wider than the text area; clamping it
    // to 0 leaves just the ellipsis.
    return QFontMetrics(font).elidedText(line, Qt::ElideRight, std::max(0, width));
}
} // namespace

TransactionRowDelegate::TransactionRowDelegate(QColor primary, QColor ring, QObject* parent)
    : QStyledItemDelegate(parent), primary_(std::move(primary)), ring_(std::move(ring)) {}

QSize TransactionRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool header = index.data(TransactionListModel::IsHeaderRole).toBool();
    // The full option width with a fixed height: 40 for a day title, 64 for a payment.
    return {option.rect.width(), header ? kDayTitleHeight : kPaymentRowHeight};
}

void TransactionRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    // The header path restores early. Both paths must restore so that the font, pen and
    // antialiasing changes do not carry over to the next row painted with this painter.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    const QFont base = option.font;
    if (index.data(TransactionListModel::IsHeaderRole).toBool()) {
        painter->fillRect(r, UI::SystemColors::secondaryBackground());
        QFont font = base;
        // The day title uses 85% of the base size and sits on the bottom edge, 6 pixels up.
        font.setPointSizeF(base.pointSizeF() * 0.85);
        painter->setFont(font);
        painter->setPen(UI::SystemColors::secondaryLabel());
        painter->drawText(r.adjusted(kRowInset, 0, -kRowInset, -6), Qt::AlignLeft | Qt::AlignBottom,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
        return;
    }
    // The row the keys are on is lit as a row under the mouse, and ringed as the kit's other stops.
    const bool current = option.state & QStyle::State_HasFocus;
    painter->fillRect(r, option.state & QStyle::State_MouseOver || current ? QColor(0xe5, 0xe5, 0xea)
                                                                           : UI::SystemColors::background());
    // Pixmaps are rendered at the device's pixel ratio so they stay sharp on high-density screens.
    // The ratio is 1 when the painter has no device.
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;

    // Kind of payment.
    const QPixmap icon =
        TransactionSymbols::pixmap(index.data(TransactionListModel::IconRole).toString(), 30, primary_, dpr);
    const int iconX = r.left() + kRowInset;
    // The icon is 30 pixels square, so center minus 15 centres it vertically.
    painter->drawPixmap(iconX, r.center().y() - 15, icon);

    // Chevron at the trailing edge.
    const QPixmap chevron =
        TransactionSymbols::pixmap(QStringLiteral("chevron.right"), 12, UI::SystemColors::tertiaryLabel(), dpr);
    // The 12-pixel chevron ends kRowInset before the right edge.
    const int chevronX = r.right() - kRowInset - 12;
    painter->drawPixmap(chevronX, r.center().y() - 6, chevron);

    // For a row at x 0 that is 400 wide and 64 high: iconX is 16, the text starts at 58, and
    // chevronX is 399−16−12 = 371. The width is 371−12−58 = 301 and the height is 64−20 = 44,
    // split into two 22-pixel halves.
    const QRect text(iconX + 30 + 12, r.top() + 10, chevronX - 12 - (iconX + 30 + 12), r.height() - 20);
    const QRect top(text.left(), text.top(), text.width(), text.height() / 2);
    const QRect bottom(text.left(), text.top() + text.height() / 2, text.width(), text.height() / 2);

    // The amount and the card are the backend's texts: each ends in an ellipsis before the badge
    // or the time beside it, however long it is.
    int amountRoom = top.width();
    const QString badge = index.data(TransactionListModel::BadgeRole).toString();
    if (!badge.isEmpty()) {
        QFont caption = base;
        caption.setPointSizeF(base.pointSizeF() * 0.75);
        caption.setWeight(QFont::Medium);
        painter->setFont(caption);
        const QFontMetrics metrics(caption);
        const QSize size(metrics.horizontalAdvance(badge) + 8, metrics.height() + 8);
        // The pill is right-aligned in the top half and centred vertically on it, with 4 pixels of
        // padding on every side of the caption.
        const QRect pill(top.right() - size.width(), top.center().y() - size.height() / 2, size.width(), size.height());
        QPainterPath path;
        path.addRoundedRect(pill, 4, 4);
        painter->fillPath(path, kBadgeBackground);
        painter->setPen(UI::SystemColors::label());
        painter->drawText(pill, Qt::AlignCenter, badge);
        // With a 70-pixel pill, the amount keeps 301−70−8 = 223 pixels.
        amountRoom -= size.width() + kTextGap;
    }

    QFont headline = base;
    headline.setBold(true);
    painter->setFont(headline);
    painter->setPen(UI::SystemColors::label());
    painter->drawText(top, Qt::AlignLeft | Qt::AlignVCenter,
                      elided(index.data(TransactionListModel::AmountRole).toString(), headline, amountRoom));

    QFont subheadline = base;
    subheadline.setPointSizeF(base.pointSizeF() * 0.93);
    painter->setFont(subheadline);
    painter->setPen(UI::SystemColors::secondaryLabel());
    const QString time = index.data(TransactionListModel::TimeRole).toString();
    // The time is measured first so the card's text stops a gap short of it. The time is then
    // drawn right-aligned in the full bottom rect.
    const int cardRoom = bottom.width() - QFontMetrics(subheadline).horizontalAdvance(time) - kTextGap;
    painter->drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter,
                      elided(index.data(TransactionListModel::CardRole).toString(), subheadline, cardRoom));
    painter->drawText(bottom, Qt::AlignRight | Qt::AlignVCenter, time);

    painter->setPen(QColor(0xc6, 0xc6, 0xc8));
    // The separator starts at the text's left edge, so it does not run under the icon.
    painter->drawLine(text.left(), r.bottom(), r.right(), r.bottom());
    if (current) {
        painter->setPen(QPen(ring_, 3));
        painter->setBrush(Qt::NoBrush);
        // Inset by 2.5 so the 3-pixel pen, centred on the path, stays inside the row's rect.
        painter->drawRoundedRect(QRectF(r).adjusted(2.5, 2.5, -2.5, -2.5), 8, 8);
    }
    painter->restore();
}

} // namespace QM::Screens
