/*
 * Drives the contactless reader through its asynchronous calls, waiting on each task with
 * Test::wait and checking which alternative of the returned variant comes back. linkedReader and
 * prepared build the state every read needs: an account linked first, then a prepared session,
 * since preparing before linking is refused. purchase builds the read request, and objects splits
 * a read's Base64 data into tag-keyed values so single fields can be compared. The reads run
 * against named test cards, and the last test raises the step delay so a read is still in flight
 * when a second one starts.
 */
#include <QtTest>

#include <QSignalSpy>

#include "Harness/AwaitTask.h"
#include "Platform/ContactlessReader/ContactlessReader.h"
#include "Platform/ContactlessReader/ContactlessReaderSession.h"

using namespace QM;
using namespace QM::Platform;

namespace {

using Session = std::shared_ptr<ContactlessReaderSession>;
using ReadOutcome = std::variant<ContactlessReadResult, ContactlessReadError>;

std::shared_ptr<ContactlessReader> linkedReader() {
    auto reader = std::make_shared<ContactlessReader>();
    reader->setReadTimeout(std::chrono::milliseconds(0));
    // QCOMPARE returns from the function it sits in when it fails, which only compiles in a void
    // function, so it is wrapped in a lambda; the link must give std::nullopt, meaning no error.
    [&] { QCOMPARE(Test::wait(reader->linkAccount(QStringLiteral("token"))), std::nullopt); }();
    return reader;
}

// Gives null when prepare yields an error instead of a session, so each caller can QVERIFY the
// result before using it.
Session prepared(ContactlessReader& reader) {
    auto outcome = Test::wait(reader.prepare(QStringLiteral("token")));
    return std::holds_alternative<Session>(outcome) ? std::get<Session>(outcome) : nullptr;
}

ContactlessTransactionRequest purchase(const QString& amount, const QString& currency = QStringLiteral("USD")) {
    return {amount, currency, ContactlessTransactionRequest::Type::purchase};
}

// The tag-length-value objects of a read's Base64 data (one-byte lengths, as the stand-in writes them).
QMap<QByteArray, QByteArray> objects(const QString& base64) {
    // Each object is a tag, one length byte, then that many value bytes; the loop walks them end
    // to end.
    const QByteArray data = QByteArray::fromBase64(base64.toLatin1());
    QMap<QByteArray, QByteArray> out;
    for (int i = 0; i < data.size();) {
        // A tag is one byte, or more when its low five bits are all set (then up to a byte without the high bit).
        int tagLength = 1;
        // Example: the bytes 9F 02 give 0x9F & 0x1F == 0x1F, so the tag goes on; 0x02 lacks the
        // high bit, so tagLength stops at 2 and the key is "9f02". A first byte 0x5A has low bits
        // 0x1A, so "5a" is a one-byte tag.
        if ((uchar(data[i]) & 0x1f) == 0x1f) {
            do ++tagLength;
            while (uchar(data[i + tagLength - 1]) & 0x80);
        }
        // Keys are lower-case hex, which is why the lookups below use "9f02", "5f2a" and "5a".
        const QByteArray tag = data.mid(i, tagLength).toHex();
        const int length = uchar(data[i + tagLength]);
        out.insert(tag, data.mid(i + tagLength + 1, length));
        // The next object starts past the tag, the length byte and the value; a repeated tag
        // replaces the earlier one, since QMap::insert overwrites.
        i += tagLength + 1 + length;
    }
    return out;
}

} // namespace

// The contactless reader stand-in: what it refuses, what a read of each test card gives, and
// that a reader that lost readiness expires its sessions.
class ContactlessReaderTest : public QObject {
    Q_OBJECT
private slots:
    // Each step checks one rule in the order the reader enforces them: no prepare before linking,
    // no empty token, and no second link of the same account.
    void linkingAndPreparing() {
        auto reader = std::make_shared<ContactlessReader>();
        auto refused = Test::wait(reader->prepare(QStringLiteral("token")));
        QCOMPARE(std::get<ContactlessReaderError>(refused), ContactlessReaderError::accountNotLinked);
        QCOMPARE(Test::wait(reader->linkAccount(QString())), ContactlessReaderError::invalidToken);
        QCOMPARE(Test::wait(reader->linkAccount(QStringLiteral("token"))), std::nullopt);
        QCOMPARE(Test::wait(reader->linkAccount(QStringLiteral("token"))),
                 ContactlessReaderError::accountAlreadyLinked);

        // The spy starts after linking, so it records only prepare's events; the second argument
        // of each event is its progress, expected in quarter steps.
        QSignalSpy events(reader.get(), &ContactlessReader::eventOccurred);
        QVERIFY(prepared(*reader));
        QList<int> progress;
        for (const auto& event : events) progress << event.at(1).toInt();
        QCOMPARE(progress, (QList<int>{0, 25, 50, 75, 100}));

        // A failure half-way reports the reader not ready and gives the error.
        reader->setPrepareFailure(ContactlessReaderError::prepareFailed);
        auto failed = Test::wait(reader->prepare(QStringLiteral("token")));
        QCOMPARE(std::get<ContactlessReaderError>(failed), ContactlessReaderError::prepareFailed);
        // The first argument of an event is its state name, and the failure's last event must be
        // "notReady".
        QCOMPARE(events.last().at(0).toString(), QStringLiteral("notReady"));
    }

    void readsEachTestCard_data() {
        QTest::addColumn<QString>("card");
        // Zero marks a read that succeeds; any other value is a ContactlessReadError cast to int.
        QTest::addColumn<int>("error"); // 0: a read with data
        QTest::addColumn<bool>("paymentData");
        QTest::newRow("approve") << "approve" << 0 << true;
        // A decline is the processor's answer, so the read itself succeeds with payment data; the
        // failure card reads but gives none.
        QTest::newRow("decline: the processor declines, the read succeeds") << "decline" << 0 << true;
        QTest::newRow("failure: no payment data") << "failure" << 0 << false;
        QTest::newRow("cancel") << "cancel" << int(ContactlessReadError::readCancelled) << false;
        QTest::newRow("timeout") << "timeout" << int(ContactlessReadError::readTimedOut) << false;
    }
    void readsEachTestCard() {
        QFETCH(QString, card);
        QFETCH(int, error);
        QFETCH(bool, paymentData);
        auto reader = linkedReader();
        const auto testCard = ContactlessTestCard::named(card);
        // named gives nothing for an unknown card name, so this guards the dereference below.
        QVERIFY(testCard);
        reader->setTestCard(*testCard);
        auto session = prepared(*reader);
        QVERIFY(session);
        // "12.3" has one decimal, and the amount field below must hold 1230 minor units as twelve
        // hex digits, 000000001230.
        const ReadOutcome outcome = Test::wait(session->readPaymentCard(purchase(QStringLiteral("12.3"))));
        if (error) {
            QCOMPARE(int(std::get<ContactlessReadError>(outcome)), error);
            return;
        }
        const auto& result = std::get<ContactlessReadResult>(outcome);
        QVERIFY(result.generalCardData);
        QCOMPARE(result.paymentCardData.has_value(), paymentData);
        // The general data carries the amount in minor units, the currency and the card's expiry,
        // but not its number: that is only inside the payment data.
        const auto general = objects(*result.generalCardData);
        QCOMPARE(general.value("9f02").toHex(), QByteArray("000000001230"));
        QCOMPARE(general.value("5f2a").toHex(), QByteArray("0840"));
        // The expiry field must equal the card's expiry text followed by "31".
        QCOMPARE(general.value("5f24").toHex(), testCard->expiry.toLatin1() + "31");
        QVERIFY(!general.contains("5a"));
        // Searches the whole general data, not just tag 5a, for the first twelve digits of the
        // card number, so the number cannot sit under some other tag either.
        QVERIFY(!QByteArray::fromBase64(result.generalCardData->toLatin1())
                     .toHex()
                     .toUpper()
                     .contains(testCard->pan.left(12).toLatin1()));
        if (paymentData)
            QCOMPARE(objects(*result.paymentCardData).value("5a").toHex().toUpper(), testCard->pan.toLatin1());
    }

    void refusesWhatItCannotRead_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<int>("error");
        // The rows show the rules: an amount must be a positive number with at most two decimals,
        // and a currency must be upper case and not empty.
        const int amount = int(ContactlessReadError::invalidAmount);
        QTest::newRow("zero") << "0.00"
                              << "USD" << amount;
        QTest::newRow("three decimals") << "1.234"
                                        << "USD" << amount;
        QTest::newRow("negative") << "-5"
                                  << "USD" << amount;
        QTest::newRow("not a number") << "ten"
                                      << "USD" << amount;
        QTest::newRow("lower-case currency") << "5"
                                             << "usd" << int(ContactlessReadError::invalidCurrencyCode);
        QTest::newRow("no currency") << "5"
                                     << "" << int(ContactlessReadError::invalidCurrencyCode);
    }
    void refusesWhatItCannotRead() {
        QFETCH(QString, amount);
        QFETCH(QString, currency);
        QFETCH(int, error);
        auto reader = linkedReader();
        auto session = prepared(*reader);
        QVERIFY(session);
        const ReadOutcome outcome = Test::wait(session->readPaymentCard(purchase(amount, currency)));
        QCOMPARE(int(std::get<ContactlessReadError>(outcome)), error);
        // A refused request leaves the session free for the next read.
        QVERIFY(!session->isBusy());
    }

    void sessionsExpireAndReadOneAtATime() {
        auto reader = linkedReader();
        auto session = prepared(*reader);
        QVERIFY(session);
        // A one-millisecond step delay keeps the first read in progress, so the second read,
        // started before the first is awaited, finds the session busy.
        reader->setStepDelay(std::chrono::milliseconds(1));
        auto first = session->readPaymentCard(purchase(QStringLiteral("1")));
        QVERIFY(session->isBusy());
        const ReadOutcome second = Test::wait(session->readPaymentCard(purchase(QStringLiteral("1"))));
        QCOMPARE(std::get<ContactlessReadError>(second), ContactlessReadError::readerSessionBusy);
        // The refused second read does not disturb the first, which still ends with a result.
        QVERIFY(std::holds_alternative<ContactlessReadResult>(Test::wait(std::move(first))));

        // After the reader reports it is not ready, reads on sessions it prepared before fail as
        // expired.
        reader->reportNotReady();
        const ReadOutcome expired = Test::wait(session->readPaymentCard(purchase(QStringLiteral("1"))));
        QCOMPARE(std::get<ContactlessReadError>(expired), ContactlessReadError::readerSessionExpired);
        // A session outliving its reader expires too.
        auto orphan = prepared(*reader);
        // Drops the test's only pointer to the reader while orphan still holds a session it
        // prepared.
        reader.reset();
        const ReadOutcome gone = Test::wait(orphan->readPaymentCard(purchase(QStringLiteral("1"))));
        QCOMPARE(std::get<ContactlessReadError>(gone), ContactlessReadError::readerSessionExpired);
    }
};

QTEST_GUILESS_MAIN(ContactlessReaderTest)
#include "ContactlessReaderTest.moc"
