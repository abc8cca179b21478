/*
 * Draws a banner as a tinted strip with an info mark and one line of text. `setBanner` keeps the
 * full text, and `fit` runs again on each resize to shrink or elide it and size the mark to the
 * line.
 */
#include "Screens/Transactions/BannerView.h"

#include <QHBoxLayout>
#include <QLabel>

#include "Screens/Namespace.h"
#include "UI/PlainLabel.h"
#include "UI/StyleSheet.h"
#include "UI/Symbols.h"
#include "UI/SystemColors.h"

namespace QM::Screens {

BannerView::BannerView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("banner"));
    // Without this attribute a plain QWidget ignores the stylesheet's background.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#banner { background: %1; }")
                      .arg(UI::StyleSheet::color(UI::SystemColors::secondaryBackground())));
    setMinimumHeight(53);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(32, 0, 32, 0);
    row->setSpacing(4);
    icon_ = new UI::PlainLabel(this);
    row->addWidget(icon_);
    text_ = new UI::PlainLabel(this);
    text_->setObjectName(QStringLiteral("bannerText"));
    row->addWidget(text_, 1);
}

void BannerView::setBanner(const Banner& banner) {
    fullText_ = banner.text();
    fit();
}

QString BannerView::text() const { return fullText_; }

void BannerView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fit();
}

void BannerView::fit() {
    // The subheadline size first; then down to half of it; then the end is cut.
    QFont font = this->font();
    const qreal full = font.pointSizeF() * 0.93;
    // The width less two 32-point margins, the spacing and 20 for the mark, so 375 wide leaves
    // 287.
    const int room = qMax(0, width() - 64 - 4 - 20);
    qreal size = full;
    font.setPointSizeF(size);
    // Drops by half a point while the text overflows and the size is above half the start; from 17
    // pt it starts at 15.81 and ends no lower than 7.81.
    while (size > full / 2 && QFontMetrics(font).horizontalAdvance(fullText_) > room) {
        size -= 0.5;
        font.setPointSizeF(size);
    }
    text_->setFont(font);
    // With no room the text goes in whole, and the accessible name keeps it unelided.
    text_->setText(room > 0 ? QFontMetrics(font).elidedText(fullText_, Qt::ElideRight, room) : fullText_);
    text_->setAccessibleName(fullText_);
    const int side = QFontMetrics(font).height();
    icon_->setPixmap(
        UI::Symbols::pixmap(UI::Symbols::Symbol::infoCircle, side, UI::SystemColors::label(), devicePixelRatioF()));
}

} // namespace QM::Screens
