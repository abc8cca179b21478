#pragma once

#include <QColor>
#include <QStyledItemDelegate>

#include "Screens/Namespace.h"

namespace QM::Screens {

// Draws the payments list's rows: a day's title, or a payment with its kind, amount,
// status badge, card and time.
class TransactionRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // `ring` marks the current row while the list has the keyboard.
    TransactionRowDelegate(QColor primary, QColor ring, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QColor primary_;
    QColor ring_;
};

} // namespace QM::Screens
