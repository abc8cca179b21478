#pragma once

#include <QAbstractListModel>
#include <QLocale>
#include <QTimeZone>

#include "Screens/Namespace.h"
#include "Screens/Transactions/TransactionSections.h"

namespace QM::Screens {

// The payments list as one flat model: each day's header followed by its rows, so a
// plain list view scrolls 10,000 payments without nesting.
class TransactionListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IsHeaderRole = Qt::UserRole + 1,
        AmountRole, // the backend's display text of the total
        CardRole,   // "Visa *4242"
        TimeRole,   // the time of day in the locale's short form
        BadgeRole,  // "Canceled" or "Refunded"; empty otherwise
        IconRole,   // symbol name: card for a fallback sale, contactless otherwise
    };

    explicit TransactionListModel(QLocale locale = QLocale(), QTimeZone zone = QTimeZone::systemTimeZone(),
                                  QObject* parent = nullptr);

    void setTransactions(const QList<Transaction>& transactions);
    const QList<TransactionSection>& sections() const { return sections_; }
    // The payment on a row; none on a header.
    const Transaction* transactionAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // A day's title is no stop for the keys; a payment is.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The row of the payment with `id`, else of the first payment; -1 when there is none.
    int rowOf(const QUuid& id) const;
    QHash<int, QByteArray> roleNames() const override;

private:
    struct Entry {
        int section;
        int row; // -1 for the section's header
    };

    QLocale locale_;
    QTimeZone zone_;
    QList<TransactionSection> sections_;
    QList<Entry> entries_;
};

} // namespace QM::Screens
