/*
 * Flattens the day sections from TransactionSections into one list of entries, each naming a
 * section and a payment index within it, or -1 for that section's header. setTransactions rebuilds
 * both lists inside a model reset. Every read (data, flags, transactionAt, rowOf) maps a view row
 * through entries_ back into sections_. Header rows answer only IsHeaderRole and the display
 * title, and carry no item flags.
 */
#include "Screens/Transactions/TransactionListModel.h"

#include "Screens/Namespace.h"
#include "Screens/Transactions/DateText.h"

namespace QM::Screens {

TransactionListModel::TransactionListModel(QLocale locale, QTimeZone zone, QObject* parent)
    : QAbstractListModel(parent), locale_(std::move(locale)), zone_(std::move(zone)) {}

void TransactionListModel::setTransactions(const QList<Transaction>& transactions) {
    beginResetModel();
    sections_ = TransactionSections::sections(transactions, locale_, zone_);
    entries_.clear();
    // One entry per payment plus one header entry per section.
    entries_.reserve(transactions.size() + sections_.size());
    for (int s = 0; s < sections_.size(); ++s) {
        // For sections of 2 and 1 payments, the entries are (0,-1), (0,0), (0,1), (1,-1), (1,0),
        // which makes five rows.
        entries_.append({s, -1});
        for (int r = 0; r < sections_[s].transactions.size(); ++r) entries_.append({s, r});
    }
    endResetModel();
}

const Transaction* TransactionListModel::transactionAt(int row) const {
    // Null for out-of-range and header rows, so callers can skip headers with a null check. The
    // pointer points into sections_ and lasts only until the next setTransactions.
    if (row < 0 || row >= entries_.size() || entries_[row].row < 0) return nullptr;
    return &sections_[entries_[row].section].transactions[entries_[row].row];
}

int TransactionListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(entries_.size());
}

QVariant TransactionListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= entries_.size()) return {};
    const Entry& entry = entries_[index.row()];
    if (entry.row < 0) {
        if (role == IsHeaderRole) return true;
        if (role == Qt::DisplayRole) return sections_[entry.section].title;
        return {};
    }
    const Transaction& t = sections_[entry.section].transactions[entry.row];
    switch (role) {
    case IsHeaderRole: return false;
    case Qt::DisplayRole:
    // The display role gives the amount too, so a plain view with no role mapping still shows each
    // payment's amount.
    case AmountRole: return t.formattedAmount;
    case CardRole: return t.card.description();
    // The time is converted to the same zone that chose the payment's section, so the shown time
    // falls on its header's day.
    case TimeRole: return DateText::shortTime(t.createdOn.toTimeZone(zone_).time(), locale_);
    case BadgeRole:
        // Any other status yields an empty string, which the delegate reads as no badge.
        return t.status == Transaction::Status::canceled || t.status == Transaction::Status::refunded
                   ? Transaction::rawValue(t.status)
                   : QString();
    case IconRole:
        return t.type == Transaction::TransactionType::fallbackSale ? QStringLiteral("creditcard.circle")
                                                                    : QStringLiteral("wave.3.right.circle");
    case Qt::AccessibleTextRole: return t.formattedAmount + QStringLiteral(" to ") + t.card.description();
    default: return {};
    }
}

Qt::ItemFlags TransactionListModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= entries_.size() || entries_[index.row()].row < 0) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

int TransactionListModel::rowOf(const QUuid& id) const {
    int first = -1;
    for (int row = 0; row < entries_.size(); ++row) {
        const Transaction* t = transactionAt(row);
        if (!t) continue;
        // The first matching row wins.
        if (t->id() == id) return row;
        // Remembers the first payment row, which skips the header at row 0. With no payments this
        // stays -1.
        if (first < 0) first = row;
    }
    return first;
}

QHash<int, QByteArray> TransactionListModel::roleNames() const {
    auto names = QAbstractListModel::roleNames();
    // The custom roles are added beside the base class's names, so names such as "amount" can be
    // used in place of the role numbers.
    names.insert({{IsHeaderRole, "isHeader"},
                  {AmountRole, "amount"},
                  {CardRole, "card"},
                  {TimeRole, "time"},
                  {BadgeRole, "badge"},
                  {IconRole, "icon"}});
    return names;
}

} // namespace QM::Screens
