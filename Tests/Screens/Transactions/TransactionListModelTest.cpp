#include <QAbstractItemModelTester>
#include <QTest>

#include "Screens/Transactions/DateText.h"
#include "Screens/Transactions/TransactionListModel.h"

using namespace QM;
using namespace QM::Screens;

namespace {

Transaction payment(const QString& isoUtc, Transaction::Status status = Transaction::Status::final,
                    Transaction::TransactionType type = Transaction::TransactionType::sale) {
    Transaction t;
    t.uuid = QUuid::createUuid();
    t.createdOn = QDateTime::fromString(isoUtc, Qt::ISODate);
    t.formattedAmount = QStringLiteral("$12.60");
    t.status = status;
    t.type = type;
    t.card.logo = QStringLiteral("Visa");
    t.card.lastFour = QStringLiteral("4242");
    return t;
}

QStringList titles(const QList<TransactionSection>& sections) {
    QStringList out;
    for (const auto& s : sections) out << s.title + QStringLiteral(" (%1)").arg(s.transactions.size());
    return out;
}

} // namespace

// Day sections and rows of the payments list, in the merchant's time zone and locale.
class TransactionListModelTest : public QObject {
    Q_OBJECT

private slots:
    void daysInTheMerchantsZone_data() {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QStringList>("payments"); // UTC times, in the backend's order
        QTest::addColumn<QStringList>("expected");
        // 23:30 and 00:30 local time in Berlin (UTC+1 in winter).
        QTest::newRow("midnight") << "Europe/Berlin" << QStringList{"2026-01-15T23:30:00Z", "2026-01-15T22:30:00Z"}
                                  << QStringList{"January 16, 2026 (1)", "January 15, 2026 (1)"};
        // New York leaves EST for EDT at 02:00 on 8 March: 01:30 EST, 03:30 EDT and 23:30 EDT are one day,
        // though the last is already 9 March in UTC.
        QTest::newRow("daylight saving") << "America/New_York"
                                         << QStringList{"2026-03-09T03:30:00Z", "2026-03-08T07:30:00Z",
                                                        "2026-03-08T06:30:00Z", "2026-03-08T04:59:00Z"}
                                         << QStringList{"March 8, 2026 (3)", "March 7, 2026 (1)"};
        // The backend's order is kept: one day sent apart makes two sections with one title.
        QTest::newRow("unsorted") << "UTC"
                                  << QStringList{"2026-02-02T10:00:00Z", "2026-02-01T10:00:00Z", "2026-02-02T09:00:00Z"}
                                  << QStringList{"February 2, 2026 (1)", "February 1, 2026 (1)",
                                                 "February 2, 2026 (1)"};
        QTest::newRow("none") << "UTC" << QStringList{} << QStringList{};
    }
    void daysInTheMerchantsZone() {
        QFETCH(QString, zone);
        QFETCH(QStringList, payments);
        QFETCH(QStringList, expected);
        QList<Transaction> list;
        for (const auto& at : payments) list << payment(at);
        const auto sections = TransactionSections::sections(list, QLocale(QLocale::English, QLocale::UnitedStates),
                                                            QTimeZone(zone.toLatin1()));
        QCOMPARE(titles(sections), expected);
    }

    // Day titles are the locale's long date without the weekday.
    void longDatesWithoutTheWeekday_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("American") << QLocale(QLocale::English, QLocale::UnitedStates) << "June 5, 2024";
        QTest::newRow("British") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "5 June 2024";
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "5. Juni 2024";
        QTest::newRow("French") << QLocale(QLocale::French, QLocale::France) << "5 juin 2024";
    }
    void longDatesWithoutTheWeekday() {
        QFETCH(QLocale, locale);
        QFETCH(QString, expected);
        QCOMPARE(Screens::DateText::longDate(QDate(2024, 6, 5), locale), expected);
    }

    void rowsAndHeaders() {
        TransactionListModel model(QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone("UTC"));
        // Checks the model's contract (indexes, parents, resets) on every change below.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setTransactions(
            {payment("2026-02-02T15:05:00Z", Transaction::Status::canceled),
             payment("2026-02-02T09:00:00Z", Transaction::Status::declined, Transaction::TransactionType::fallbackSale),
             payment("2026-02-01T10:00:00Z", Transaction::Status::refunded)});
        QCOMPARE(model.rowCount(), 5);
        auto at = [&](int row, int role) { return model.data(model.index(row), role); };
        QVERIFY(at(0, TransactionListModel::IsHeaderRole).toBool());
        QCOMPARE(at(0, Qt::DisplayRole).toString(), QStringLiteral("February 2, 2026"));
        QCOMPARE(model.transactionAt(0), nullptr);
        QCOMPARE(at(1, TransactionListModel::AmountRole).toString(), QStringLiteral("$12.60"));
        QCOMPARE(at(1, TransactionListModel::CardRole).toString(), QStringLiteral("Visa *4242"));
        QCOMPARE(at(1, TransactionListModel::TimeRole).toString(), QStringLiteral("3:05 PM")); // no seconds
        QCOMPARE(at(1, TransactionListModel::BadgeRole).toString(), QStringLiteral("Canceled"));
        QCOMPARE(at(1, TransactionListModel::IconRole).toString(), QStringLiteral("wave.3.right.circle"));
        // A declined payment shows no badge; a fallback sale the card icon.
        QCOMPARE(at(2, TransactionListModel::BadgeRole).toString(), QString());
        QCOMPARE(at(2, TransactionListModel::IconRole).toString(), QStringLiteral("creditcard.circle"));
        QCOMPARE(at(4, TransactionListModel::BadgeRole).toString(), QStringLiteral("Refunded"));
        QCOMPARE(at(4, Qt::AccessibleTextRole).toString(), QStringLiteral("$12.60 to Visa *4242"));
        QCOMPARE(model.transactionAt(4)->status, Transaction::Status::refunded);

        // A refresh replaces the rows; an empty one leaves none.
        model.setTransactions({payment("2026-02-03T08:00:00Z")});
        QCOMPARE(model.rowCount(), 2);
        model.setTransactions({});
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.transactionAt(0), nullptr);
    }
};

QTEST_GUILESS_MAIN(TransactionListModelTest)
#include "TransactionListModelTest.moc"
