/*
 * Tests the TriPOS card reader processor against a reader simulator loaded from the library at
 * QM_READER_SDK_PATH, whose behaviour each row sets through a ReaderScript. A TestClock given to
 * every TriPOS drives its start and sale time-outs, so waits of minutes pass in a single call. The
 * analytics and device callbacks that make() installs write into the test's fields, and before
 * each row init() clears those fields, resets the simulator and makes a fresh clock. Results are
 * read back from the simulator's counters and recorded requests, and from the shared Log, searched
 * from the entry count taken before the step under test.
 */
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>

#include <Quillmark/Mode.h>

#include "API/APIError.h"
#include "Core/Clock.h"
#include "Core/Log.h"
#include "Core/Setting.h"
#include "Platform/ReaderSDK/TriPOSMobileSDK.h"
#include "Processors/TriPOS/TriPOS.h"
#include "ProximityReader/PaymentSession/PaymentSession.h"

#include "Harness/AwaitTask.h"
#include "Harness/EventTimeout.h"
#include "Harness/ReaderSimulator.h"
#include "ExpressDecline.h"

using namespace QM;
using namespace QM::Processors;
using QM::Test::awaitTask;
using ReaderSDK::ReaderScript;

// Lets the transaction status travel in a QTest data column.
Q_DECLARE_METATYPE(QM::Platform::ReaderSDK::VTPTransactionStatus)

namespace {

using Test::readerSDK;

// The single simulator shared by every test; init() resets it before each row.
ReaderSDK::ReaderSimulator& simulator() { return Test::readerSimulator(); }

// Account values that each row expects to find copied into the reader's host configuration.
WorldPayCredentials credentials() {
    WorldPayCredentials c;
    c.accountToken = QStringLiteral("TOKEN-0001");
    c.accountId = QStringLiteral("1000001");
    c.acceptorId = QStringLiteral("300000001");
    c.applicationId = QStringLiteral("1001");
    c.applicationName = QStringLiteral("Host");
    c.applicationVersion = QStringLiteral("1.0");
    return c;
}

// Only the profile id is set; start must pass it on as terminalProfileId.
ProcessorTerminal terminal() {
    ProcessorTerminal t;
    t.profileId = QStringLiteral("PROFILE-7");
    return t;
}

// Returns the index of the first entry at or after from that starts with prefix, or -1. Callers
// pass the log size taken before the step, so lines from earlier tests cannot match.
qsizetype findLine(qsizetype from, const QString& prefix) {
    const auto entries = Log::shared().entries();
    for (qsizetype i = from; i < entries.size(); ++i)
        if (entries[i].line.startsWith(prefix)) return i;
    return -1;
}

// The lines logged since `from` that name sale `uuid`.
QStringList linesNaming(qsizetype from, const QUuid& uuid) {
    // Matches the uuid in upper case and without braces, the form the processor logs it in.
    QStringList lines;
    for (const auto& entry : Log::shared().entries().mid(from))
        if (entry.line.contains(uuid.toString(QUuid::WithoutBraces).toUpper())) lines << entry.line;
    return lines;
}

// Captured by a callback the kit keeps: notes the thread that lets go of the callback's last copy.
class EndNote {
public:
    // The shared atomic outlives the note, so the test can still read the thread after the
    // callback holding the note is gone.
    explicit EndNote(std::shared_ptr<std::atomic<QThread*>> endedOn) : endedOn_(std::move(endedOn)) {}
    // Runs when the last copy of the callback that holds this note is destroyed, and records that
    // thread.
    ~EndNote() { endedOn_->store(QThread::currentThread()); }

private:
    std::shared_ptr<std::atomic<QThread*>> endedOn_;
};

// A home of the row's own while it lives, and so a reader's log folder of its own: anyone else's
// logs can neither add to it nor be removed by it.
class OwnHome {
public:
    // Saves HOME and points it at a new temporary folder, so the QStandardPaths locations the
    // tests use, such as the reader's log folder, fall under it.
    OwnHome() : before_(qgetenv("HOME")) { qputenv("HOME", QFile::encodeName(home_.path())); }
    // Restores HOME in the body; after that the members are destroyed, and the temporary folder is
    // removed with its contents.
    ~OwnHome() { qputenv("HOME", before_); }
    OwnHome(const OwnHome&) = delete;
    OwnHome& operator=(const OwnHome&) = delete;
    bool isValid() const { return home_.isValid(); }
    QString path() const { return home_.path(); }

private:
    QTemporaryDir home_;
    QByteArray before_;
};

APIError underlyingFailure(const QString& domain, int code, const QString& text) {
    // Builds the whole processor error a test expects from a domain, code and text, with the
    // fourth field empty.
    return APIError::processor(ProcessorError::underlying(UnderlyingError{domain, code, text, std::nullopt}));
}

} // namespace

class TriPOSTest : public QObject {
    Q_OBJECT

    std::shared_ptr<TestClock> clock_;
    // Filled by the callbacks that make() installs and emptied in init().
    QList<InternalErrorReport> reports_;
    QList<ProcessorResponseCode> declines_;
    QList<std::optional<QString>> connects_;
    int disconnects_ = 0;

    // Builds a TriPOS whose analytics and device callbacks write into this test's fields and whose
    // time comes from clock_; by default it uses staging and the real simulator library.
    std::unique_ptr<TriPOS> make(const Mode& mode = Mode::prerelease(Mode::PrereleaseEnvironment::staging),
                                 const QString& libraryPath = QStringLiteral(QM_READER_SDK_PATH)) {
        ProcessorAnalytics analytics;
        analytics.internalError = [this](const InternalErrorReport& report) { reports_ << report; };
        analytics.transactionDeclined = [this](const ProcessorResponseCode& code) { declines_ << code; };
        TriPOS::Options options;
        options.libraryPath = libraryPath;
        options.clock = clock_;
        options.deviceDidConnect = [this](std::optional<QString> description) { connects_ << description; };
        options.deviceDidDisconnect = [this] { ++disconnects_; };
        return std::make_unique<TriPOS>(mode, analytics, options);
    }

    // Makes a script where initialisation and each sale take 5 ms unless the row's change says
    // otherwise, then hands it to the simulator.
    static void script(const std::function<void(ReaderScript&)>& change) {
        ReaderScript s;
        s.initializationDelay = std::chrono::milliseconds(5);
        s.saleDelay = std::chrono::milliseconds(5);
        change(s);
        simulator().setScript(s);
    }

    // A QVERIFY here returns from this helper only; the failure is still recorded, and the calling
    // test carries on.
    void startReader(TriPOS& triPOS) {
        const auto result = awaitTask(triPOS.start(credentials(), terminal()));
        QVERIFY(result.isSuccess());
    }

private slots:
    // Keeps QStandardPaths away from the user's real folders for the whole run.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Every row starts with a reset simulator, the default script, a clock at its start and empty
    // records.
    void init() {
        simulator().reset();
        script([](ReaderScript&) {});
        clock_ = std::make_shared<TestClock>();
        reports_.clear();
        declines_.clear();
        connects_.clear();
        disconnects_ = 0;
    }

    void startConfiguresAndWaitsForTheReader_data() {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<int>("applicationMode");
        // The reader's application mode is 0 in release and 1 in both prerelease environments.
        QTest::newRow("release") << Mode::release() << 0;
        QTest::newRow("development") << Mode::prerelease(Mode::PrereleaseEnvironment::development) << 1;
        QTest::newRow("staging") << Mode::prerelease(Mode::PrereleaseEnvironment::staging) << 1;
    }

    void startConfiguresAndWaitsForTheReader() {
        QFETCH(Mode, mode);
        QFETCH(int, applicationMode);
        // Log entries before this index belong to earlier tests.
        const auto logStart = Log::shared().entries().size();
        {
            // The inner scope ends the TriPOS, so its shutdown can be checked after the block.
            auto triPOS = make(mode);
            QVERIFY(triPOS->isSDKAvailable());
            startReader(*triPOS);

            const auto configuration = simulator().lastConfiguration();
            QVERIFY(configuration);
            const auto& host = configuration->hostConfiguration();
            QCOMPARE(host.applicationName, QStringLiteral("Quillmark SDK"));
            QCOMPARE(host.accountId, credentials().accountId);
            QCOMPARE(host.accountToken, credentials().accountToken);
            QCOMPARE(host.acceptorId, credentials().acceptorId);
            QCOMPARE(host.applicationId, credentials().applicationId);
            QCOMPARE(host.value(QStringLiteral("terminalProfileId")).toString(), QStringLiteral("PROFILE-7"));
            QCOMPARE(configuration->applicationConfiguration().mode, applicationMode);
            QCOMPARE(configuration->applicationConfiguration().idlePrompt, QStringLiteral("\nQuillmark SDK"));
            QCOMPARE(configuration->transactionConfiguration().currencyCode, 840);
            QCOMPARE(configuration->transactionConfiguration().marketCode, 6);
            QVERIFY(!configuration->transactionConfiguration().arePartialApprovalsAllowed);
            QCOMPARE(configuration->deviceConfiguration().terminalId, QStringLiteral("0001"));
            QVERIFY(configuration->deviceConfiguration().isContactlessEntryAllowed);

            // The initializer is gone; the device status stays registered until shutdown.
            QCOMPARE(simulator().delegateCount(), 1);
            QTRY_COMPARE_WITH_TIMEOUT(connects_.size(), 1, Test::eventTimeoutMs);
            QCOMPARE(connects_[0], std::optional<QString>(QStringLiteral("Simulated card reader")));
        }
        // Leaving the scope shut the reader down once and removed the device status delegate.
        QCOMPARE(simulator().delegateCount(), 0);
        QCOMPARE(simulator().deinitializeCount(), 1);
        // The reader's thread may still hold the start's waiter as the processor goes; it ends once
        // the reader lets go, on the main thread.
        QTRY_VERIFY_WITH_TIMEOUT(findLine(logStart, QStringLiteral("*** Initializer deinit")) >= 0,
                                 Test::eventTimeoutMs);
        // Each step of the start and of the shutdown must have left its own log line.
        for (const QString& line : {QStringLiteral("*** vtp.initialize"),
                                    QStringLiteral("*** deviceDidConnect: Optional(\"Simulated card reader\")"),
                                    QStringLiteral("*** Initializer cleanup"), QStringLiteral("*** TriPOS deinit")})
            QVERIFY2(findLine(logStart, line) >= 0, qPrintable(line));
        // A good start files no internal error.
        QVERIFY(reports_.isEmpty());
    }

    // The reader's thread holds the start's delegates while it calls them; when it lets go last,
    // after the start is over and the processor gone, they and the callbacks they hold still end
    // on the main thread.
    void delegatesEndOnTheMainThread() {
        // Registered after the kit's delegates: the reader's thread holds them while it waits here.
        struct Holder : ReaderSDK::VTPDelegate {
            // Keeps the reader's thread waiting inside deviceDidConnect until released or until
            // the event timeout passes, so the kit's delegates stay held on that thread.
            QSemaphore release;
            std::atomic<int> disconnects{0};
            void deviceDidConnect(const std::optional<QString>&, const std::optional<QString>&,
                                  const std::optional<QString>&) override {
                release.tryAcquire(1, Test::eventTimeoutMs);
            }
            void deviceDidDisconnect() override { ++disconnects; }
            void deviceDidError(const std::optional<ReaderSDK::VTPError>&) override {}
        };
        const auto holder = std::make_shared<Holder>();
        ReaderSDK::VTP& vtp = *readerSDK().sharedVtp();
        // Frees the reader's thread and removes the holder on every exit, including an early
        // return from a failed check.
        const auto cleanup = qScopeGuard([&] {
            holder->release.release();
            vtp.removeDelegate(holder.get());
        });
        // Each one records the thread that destroys the callback carrying its note; it stays null
        // until then.
        const auto analyticsEnd = std::make_shared<std::atomic<QThread*>>(nullptr);
        const auto deviceStatusEnd = std::make_shared<std::atomic<QThread*>>(nullptr);
        {
            ProcessorAnalytics analytics;
            // The note lives in the lambda's capture, so it ends with the last copy of this
            // callback.
            analytics.internalError = [note = std::make_shared<EndNote>(analyticsEnd)](const InternalErrorReport&) {};
            TriPOS::Options options;
            options.libraryPath = QStringLiteral(QM_READER_SDK_PATH);
            options.clock = clock_;
            options.deviceDidConnect = [this, note = std::make_shared<EndNote>(deviceStatusEnd)](
                                           std::optional<QString> description) { connects_ << description; };
            TriPOS triPOS(Mode::prerelease(Mode::PrereleaseEnvironment::staging), analytics, options);
            auto start = triPOS.start(credentials(), terminal());
            vtp.addDelegate(holder);
            QVERIFY(awaitTask(start).isSuccess());
            QTRY_COMPARE_WITH_TIMEOUT(connects_.size(), 1, Test::eventTimeoutMs);
        }
        // The processor is gone, yet both callbacks still live, because the blocked reader thread
        // holds the delegates that own them.
        QVERIFY(!analyticsEnd->load());
        QVERIFY(!deviceStatusEnd->load());
        // Lets the reader's thread finish its connect calls.
        holder->release.release();
        // Runs on the reader's thread once the connect's calls are over there.
        simulator().simulateDisconnect();
        // Seeing the disconnect shows that the reader's thread has moved past the connect.
        QTRY_COMPARE_WITH_TIMEOUT(holder->disconnects.load(), 1, Test::eventTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(analyticsEnd->load() && deviceStatusEnd->load(), Test::eventTimeoutMs);
        // Both callbacks ended on the test's main thread, not on the reader's thread.
        QCOMPARE(analyticsEnd->load(), QThread::currentThread());
        QCOMPARE(deviceStatusEnd->load(), QThread::currentThread());
    }

    void missingCredentials_data() {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<bool>("usesTestAccount");
        // Without credentials, prerelease falls back to a built-in test account, and release
        // refuses.
        QTest::newRow("prerelease uses the test account")
            << Mode::prerelease(Mode::PrereleaseEnvironment::development) << true;
        QTest::newRow("release refuses") << Mode::release() << false;
    }

    void missingCredentials() {
        QFETCH(Mode, mode);
        QFETCH(bool, usesTestAccount);
        auto triPOS = make(mode);
        const auto result = awaitTask(triPOS->start(std::nullopt, terminal()));
        QCOMPARE(result.isSuccess(), usesTestAccount);
        if (usesTestAccount) {
            const auto host = simulator().lastConfiguration()->hostConfiguration();
            // Only the lengths of the test account's values are checked, not the values
            // themselves.
            QCOMPARE(host.accountToken.size(), 72);
            QCOMPARE(host.accountId.size(), 7);
            QCOMPARE(host.acceptorId.size(), 9);
            QCOMPARE(host.applicationId.size(), 4);
            QCOMPARE(host.value(QStringLiteral("terminalProfileId")).toString(), QStringLiteral("PROFILE-7"));
        } else {
            QCOMPARE(result.error(), underlyingFailure(QStringLiteral("TriPOS"), 2,
                                                       QStringLiteral("The merchant has no card reader account.")));
            // Release refuses before the reader is ever initialised.
            QCOMPARE(simulator().initializeCount(), 0);
        }
    }

    void startFailures_data() {
        QTest::addColumn<ReaderScript::Initialization>("initialization");
        QTest::addColumn<APIError>("expected");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("logLine");
        // Each row gives how the simulator fails initialisation, the expected error, the report's
        // line field and the start of the expected log line.
        QTest::newRow("refused") << ReaderScript::Initialization::refuse
                                 << underlyingFailure(QStringLiteral("ReaderSDK"), 1,
                                                      QStringLiteral("The card reader could not be initialised."))
                                 << 248 << "*** vtp.initialize failed: ";
        QTest::newRow("device error") << ReaderScript::Initialization::deviceError
                                      << underlyingFailure(QStringLiteral("ReaderSDK"), 3,
                                                           QStringLiteral("The card reader reported a device error."))
                                      << 262 << "*** deviceDidError: ";
    }

    void startFailures() {
        QFETCH(ReaderScript::Initialization, initialization);
        QFETCH(APIError, expected);
        QFETCH(int, line);
        QFETCH(QString, logLine);
        script([&](ReaderScript& s) { s.initialization = initialization; });
        const auto logStart = Log::shared().entries().size();
        auto triPOS = make();
        const auto result = awaitTask(triPOS->start(credentials(), terminal()));
        QVERIFY(!result.isSuccess());
        QCOMPARE(result.error(), expected);
        // Exactly one internal error is filed, against the TriPOS source.
        QCOMPARE(reports_.size(), 1);
        QCOMPARE(reports_[0].file, QStringLiteral("Sources/Processors/TriPOS"));
        QCOMPARE(reports_[0].line, line);
        QVERIFY(findLine(logStart, logLine) >= 0);
        // After a failed start the device status delegate stays registered; only the initializer
        // is gone.
        QCOMPARE(simulator().delegateCount(), 1);
    }

    void startTimesOutAndUnregisters() {
        // The reader never answers initialisation, so only the 60 s time-out can end the start.
        script([](ReaderScript& s) { s.initialization = ReaderScript::Initialization::silent; });
        auto triPOS = make();
        auto task = triPOS->start(credentials(), terminal());
        // Waits until the reader was actually asked, so the start is waiting on the clock.
        QTRY_COMPARE_WITH_TIMEOUT(simulator().initializeCount(), 1, Test::eventTimeoutMs);
        // Two delegates while waiting: the initializer and the device status.
        QCOMPARE(simulator().delegateCount(), 2);
        // 59 s is not enough; the sixtieth second ends the start.
        clock_->advance(std::chrono::seconds(59));
        QVERIFY(!task.isReady());
        clock_->advance(std::chrono::seconds(1));
        QVERIFY(task.isReady());
        const auto result = awaitTask(task);
        QCOMPARE(result.error(),
                 underlyingFailure(QStringLiteral("TriPOS"), 3,
                                   QStringLiteral("The card reader did not connect within 60 seconds.")));
        // The time-out removed the initializer.
        QCOMPARE(simulator().delegateCount(), 1);
        // A reader that connects afterwards changes nothing but the device status.
        simulator().simulateConnect();
        QTRY_COMPARE_WITH_TIMEOUT(connects_.size(), 1, Test::eventTimeoutMs);
    }

    void saleOutcomes_data() {
        QTest::addColumn<ReaderScript::Sale>("sale");
        QTest::addColumn<QString>("declineCode");
        QTest::addColumn<QString>("declineMessage");
        QTest::addColumn<std::optional<APIError>>("expected"); // none: an approved sale
        QTest::addColumn<int>("reportLine");                   // 0: no internal error
        using S = ReaderScript::Sale;
        const QString declinedText = QStringLiteral("Declined");
        QTest::newRow("approved") << S::approve << QString() << QString() << std::optional<APIError>() << 0;
        // Code "20" maps to a known decline code, while a non-numeric or empty code maps to
        // unknown; with no code and no message the error has an unknown code and no text.
        QTest::newRow("declined with a known code")
            << S::decline << "20" << declinedText
            << std::optional(Test::expressDeclined(ExpressResponseCode::decline, declinedText)) << 0;
        QTest::newRow("declined with a non-numeric code")
            << S::decline << "2x" << declinedText
            << std::optional(Test::expressDeclined(ExpressResponseCode::unknown, declinedText)) << 0;
        QTest::newRow("declined with an empty code")
            << S::decline << "" << declinedText
            << std::optional(Test::expressDeclined(ExpressResponseCode::unknown, declinedText)) << 0;
        QTest::newRow("declined without code or message")
            << S::decline << QString() << QString()
            << std::optional(Test::expressDeclined(ExpressResponseCode::unknown, std::nullopt)) << 0;
        // A reader error, and a disconnect during the sale, each also file an internal report.
        QTest::newRow("error") << S::error << QString() << QString()
                               << std::optional(
                                      underlyingFailure(QStringLiteral("ReaderSDK"), 5,
                                                        QStringLiteral("The processor host could not be reached.")))
                               << 341;
        // Answers that give no usable result map to invalidCompletion; an approval without a
        // transaction id maps to missingValue.
        QTest::newRow("error handler without error")
            << S::errorWithoutError << QString() << QString()
            << std::optional(APIError::processor(ProcessorError::invalidCompletion())) << 0;
        QTest::newRow("no response") << S::noResponse << QString() << QString()
                                     << std::optional(APIError::processor(ProcessorError::invalidCompletion())) << 0;
        QTest::newRow("approved without transaction id")
            << S::missingTransactionID << QString() << QString()
            << std::optional(APIError::processor(ProcessorError::missingValue())) << 0;
        QTest::newRow("approved without card")
            << S::missingCard << QString() << QString()
            << std::optional(APIError::processor(ProcessorError::invalidCompletion())) << 0;
        QTest::newRow("reader disconnects mid-sale")
            << S::disconnect << QString() << QString()
            << std::optional(underlyingFailure(QStringLiteral("ReaderSDK"), 6,
                                               QStringLiteral("The card reader disconnected during the sale.")))
            << 341;
    }

    void saleOutcomes() {
        QFETCH(ReaderScript::Sale, sale);
        QFETCH(QString, declineCode);
        QFETCH(QString, declineMessage);
        QFETCH(std::optional<APIError>, expected);
        QFETCH(int, reportLine);
        auto triPOS = make();
        startReader(*triPOS);
        script([&](ReaderScript& s) {
            s.sale = sale;
            s.declineCode = declineCode;
            s.declineMessage = declineMessage;
        });
        const auto logStart = Log::shared().entries().size();
        const QUuid uuid = QUuid::createUuid();
        // The amount 12.345 reaches the reader as that same text, without rounding.
        const auto result = awaitTask(
            triPOS->performSale(*Decimal::fromString(u"12.345"), QStringLiteral("T-9"), QStringLiteral("R-9"), uuid));

        const auto request = simulator().lastSaleRequest();
        QVERIFY(request);
        QCOMPARE(request->transactionAmount, QStringLiteral("12.345"));
        QCOMPARE(request->ticketNumber, QStringLiteral("T-9"));
        QCOMPARE(request->referenceNumber, QStringLiteral("R-9"));
        // Fixed values the processor sets on the sale request in every row here.
        QCOMPARE(request->cardholderPresentCode, 2);
        QCOMPARE(request->laneNumber, QStringLiteral("01"));

        if (!expected) {
            QVERIFY(result.isSuccess());
            QCOMPARE(result.value().uuid, uuid);
            QVERIFY(!result.value().transactionID.isEmpty());
            QCOMPARE(result.value().emvData, std::nullopt);
            // The success line names the transaction, never the card.
            const auto at = findLine(logStart, QStringLiteral("*** Sale succeeded: transaction ") +
                                                   Log::outside(result.value().transactionID));
            QVERIFY(at >= 0);
            // The success line must not contain this string; the loop below checks every other
            // line for it as well.
            QVERIFY(!Log::shared().entries()[at].line.contains(QStringLiteral("0119")));
        } else {
            QVERIFY(!result.isSuccess());
            QCOMPARE(result.error(), *expected);
        }
        // A sale whose outcome is unknown, or that failed, is named in one error line by its uuid,
        // and by the reader's transaction id when the response carried one; never by the card.
        const QStringList named = linesNaming(logStart, uuid);
        // The uuid is named in one line when the outcome is unknown or an internal error was
        // filed, and in none otherwise.
        const bool unknown = expected && expected->isOutcomeUnknown();
        QCOMPARE(named.size(), unknown || reportLine ? 1 : 0);
        if (unknown)
            QVERIFY2(named[0].contains(sale == ReaderScript::Sale::missingCard ? QStringLiteral("transaction id \"")
                                                                               : QStringLiteral("transaction id none")),
                     qPrintable(named[0]));
        for (const auto& entry : Log::shared().entries().mid(logStart))
            QVERIFY2(!entry.line.contains(QStringLiteral("0119")), qPrintable(entry.line));
        // A decline reaches analytics once, with its response code; every other outcome reports no
        // decline.
        const auto* declinedCode =
            expected && expected->processorError() ? expected->processorError()->declinedResponseCode() : nullptr;
        QCOMPARE(declines_,
                 declinedCode ? QList<ProcessorResponseCode>{*declinedCode} : QList<ProcessorResponseCode>{});
        QCOMPARE(reports_.size(), reportLine ? 1 : 0);
        if (reportLine) QCOMPARE(reports_[0].line, reportLine);
        // Only the disconnect row sees the device status report a disconnect; QTRY allows for a
        // late callback.
        QTRY_COMPARE_WITH_TIMEOUT(disconnects_, sale == ReaderScript::Sale::disconnect ? 1 : 0, Test::eventTimeoutMs);
    }

    // Only a response whose status says the sale was not taken is a decline; a status that is neither
    // approved nor declined may have charged the card, so the sale's outcome is unknown.
    void saleStatusNeitherApprovedNorDeclined_data() {
        using Status = ReaderSDK::VTPTransactionStatus;
        QTest::addColumn<Status>("status");
        QTest::addColumn<bool>("declined");
        // declined and failed mean the sale was not taken; unknown may have charged the card.
        QTest::newRow("declined") << Status::declined << true;
        QTest::newRow("failed") << Status::failed << true;
        QTest::newRow("unknown") << Status::unknown << false;
    }
    void saleStatusNeitherApprovedNorDeclined() {
        QFETCH(ReaderSDK::VTPTransactionStatus, status);
        QFETCH(bool, declined);
        auto triPOS = make();
        startReader(*triPOS);
        script([&](ReaderScript& s) {
            s.sale = ReaderScript::Sale::decline;
            s.declineStatus = status;
        });
        const auto logStart = Log::shared().entries().size();
        const QUuid uuid = QUuid::createUuid();
        const auto result = awaitTask(triPOS->performSale(Decimal(5), QStringLiteral("T"), QStringLiteral("R"), uuid));
        QVERIFY(!result.isSuccess());
        QCOMPARE(result.error().isOutcomeUnknown(), !declined);
        // An unknown outcome is named by the sale's uuid and the reader's transaction id.
        const QStringList named = linesNaming(logStart, uuid);
        QCOMPARE(named.size(), declined ? 0 : 1);
        if (!declined) QVERIFY2(named[0].contains(QStringLiteral("reader transaction id \"")), qPrintable(named[0]));
        // Only the declined rows carry a declined response code and reach the decline analytics.
        QCOMPARE(result.error().processorError()->declinedResponseCode() != nullptr, declined);
        QCOMPARE(declines_.size(), declined ? 1 : 0);
    }

    // A reader that has not answered a sale by its time-out does not hold the charge for good: the
    // outcome is unknown (the card may have been charged), never a plain failure, and an answer
    // that comes after it is ignored.
    void saleTimesOutAsUnknown_data() {
        QTest::addColumn<ReaderScript::Sale>("sale");
        QTest::addColumn<QString>("setting"); // empty: the default
        QTest::addColumn<int>("seconds");
        // With no setting the sale time-out is 180 s; the second row sets it to 90.
        QTest::newRow("a reader that never answers") << ReaderScript::Sale::silent << QString() << 180;
        QTest::newRow("an approval after the time-out") << ReaderScript::Sale::approve << QStringLiteral("90") << 90;
    }
    void saleTimesOutAsUnknown() {
        QFETCH(ReaderScript::Sale, sale);
        QFETCH(QString, setting);
        QFETCH(int, seconds);
        const QString name = QStringLiteral("reader_sale_timeout_seconds");
        // The TriPOS takes the time-out from the setting when it is built, so the override is set
        // just for the construction and cleared right after.
        if (!setting.isEmpty()) Setting::setOverride(name, setting);
        auto triPOS = make();
        Setting::setOverride(name, std::nullopt);
        startReader(*triPOS);
        script([&](ReaderScript& s) {
            s.sale = sale;
            // holdSale keeps the reader's answer back until answerHeldSale is called.
            s.holdSale = true;
        });
        const auto logStart = Log::shared().entries().size();
        const QUuid uuid = QUuid::createUuid();
        QList<ProcessorSale> lateApprovals;
        // The last argument receives an approval that arrives after the sale has already returned
        // unknown.
        auto task = triPOS->performSale(Decimal(5), QStringLiteral("T"), QStringLiteral("R"), uuid,
                                        [&](ProcessorSale late) { lateApprovals << late; });
        // The reader's answer reaches the sale through the event loop, which does not run before
        // the clock has passed the time-out.
        clock_->advance(std::chrono::seconds(seconds - 1));
        // One second short of the time-out the sale is still pending; the next second ends it.
        QVERIFY(!task.isReady());
        clock_->advance(std::chrono::seconds(1));
        QVERIFY(task.isReady());
        const auto result = awaitTask(task);
        QCOMPARE(result.error(),
                 underlyingFailure(
                     QStringLiteral("TriPOS"), UnderlyingError::outcomeUnknownCode,
                     QStringLiteral("The card reader did not answer the sale within %1 seconds.").arg(seconds)));
        QVERIFY(result.error().isOutcomeUnknown());
        const auto timedOut =
            findLine(logStart, QStringLiteral("*** The card reader did not answer the sale within %1 s").arg(seconds));
        // The time-out line names the sale by its uuid.
        QVERIFY(timedOut >= 0);
        QVERIFY2(Log::shared().entries()[timedOut].line.contains(uuid.toString(QUuid::WithoutBraces).toUpper()),
                 qPrintable(Log::shared().entries()[timedOut].line));
        if (sale == ReaderScript::Sale::approve) {
            // The card may be charged: the approval goes on to be recorded, named by the sale's uuid.
            QVERIFY(simulator().answerHeldSale());
            // The late approval is passed once to the callback, with the sale's uuid and the
            // reader's transaction id.
            QTRY_COMPARE_WITH_TIMEOUT(lateApprovals.size(), 1, Test::eventTimeoutMs);
            QCOMPARE(lateApprovals[0].uuid, uuid);
            QVERIFY(!lateApprovals[0].transactionID.isEmpty());
            const auto line = findLine(logStart, QStringLiteral("*** Late reader approval of sale uuid ") +
                                                     uuid.toString(QUuid::WithoutBraces).toUpper());
            QVERIFY(line >= 0);
            QVERIFY(Log::shared().entries()[line].line.contains(lateApprovals[0].transactionID));
        } else {
            // A silent reader has no held answer to release.
            QVERIFY(!simulator().answerHeldSale());
        }
    }

    void repeatedCallbacksReportOneOutcome() {
        // The reader delivers each callback twice; the first one decides the sale.
        script([](ReaderScript& s) { s.repeatCallbacks = true; });
        auto triPOS = make();
        startReader(*triPOS);
        const auto logStart = Log::shared().entries().size();
        const auto result =
            awaitTask(triPOS->performSale(Decimal(5), QStringLiteral("T"), QStringLiteral("R"), QUuid::createUuid()));
        QVERIFY(result.isSuccess());
        // The repeated callback is logged as ignored.
        QTRY_VERIFY_WITH_TIMEOUT(
            findLine(logStart, QStringLiteral("*** Ignored a late reader callback: sale completion")) >= 0,
            Test::eventTimeoutMs);
        // Searching again after the first success line finds no second one, so the sale was
        // reported only once.
        QCOMPARE(findLine(findLine(logStart, QStringLiteral("*** Sale succeeded")) + 1,
                          QStringLiteral("*** Sale succeeded")),
                 qsizetype(-1));
    }

    void callbacksAfterTheFlowClosed() {
        auto triPOS = make();
        startReader(*triPOS);
        script([](ReaderScript& s) {
            // 30 ms leaves time to destroy the TriPOS while the reader is still working.
            s.saleDelay = std::chrono::milliseconds(30);
            s.repeatCallbacks = true;
        });
        auto sale = triPOS->performSale(Decimal(3), QStringLiteral("T"), QStringLiteral("R"), QUuid::createUuid());
        triPOS.reset(); // the flow closes while the reader is still busy
        QVERIFY(!sale.isReady());
        // The sale still completes with the reader's answer after the TriPOS is gone.
        QVERIFY(awaitTask(sale).isSuccess());
        // Gives the repeated callbacks time to arrive after the sale is over, with no processor
        // left to take them.
        QTest::qWait(50);
    }

    void shutdownRefusalsAreOnlyReported() {
        // The reader refuses every deinitialize; each refusal is reported and goes no further.
        script([](ReaderScript& s) { s.refuseDeinitialize = true; });
        {
            auto triPOS = make();
            startReader(*triPOS);
            triPOS->deinitialize(); // the flow closes
        }                           // then the back end is released
        // Two shutdown calls, the explicit one and the one made on destruction, were each refused
        // and each reported from the same place.
        QCOMPARE(simulator().deinitializeCount(), 2);
        QCOMPARE(reports_.size(), 2);
        for (const auto& report : reports_) QCOMPARE(report.line, 202);
    }

    void sdkCallsBackOnItsOwnThread() {
        // Records whether the reader ran its connect callback off the application's main thread.
        struct Recorder : ReaderSDK::VTPDelegate {
            std::atomic<bool> offMainThread{false};
            std::atomic<int> connects{0};
            void deviceDidConnect(const std::optional<QString>&, const std::optional<QString>&,
                                  const std::optional<QString>&) override {
                offMainThread = QThread::currentThread() != QCoreApplication::instance()->thread();
                ++connects;
            }
            void deviceDidError(const std::optional<ReaderSDK::VTPError>&) override {}
        };
        auto recorder = std::make_shared<Recorder>();
        auto triPOS = make();
        ReaderSDK::VTP& vtp = *readerSDK().sharedVtp();
        // Registered before start, so it also gets the connect that start waits for.
        vtp.addDelegate(recorder);
        startReader(*triPOS);
        QTRY_COMPARE_WITH_TIMEOUT(recorder->connects.load(), 1, Test::eventTimeoutMs);
        QVERIFY(recorder->offMainThread);
        // Removed by hand, because the shared simulator outlives this test.
        vtp.removeDelegate(recorder.get());
    }

    void absentLibraryFailsClearly() {
        const auto logStart = Log::shared().entries().size();
        auto triPOS = make(Mode::prerelease(Mode::PrereleaseEnvironment::staging),
                           QStringLiteral("/nonexistent/libQMReaderSDK.so"));
        QVERIFY(!triPOS->isSDKAvailable());
        QVERIFY(!triPOS->sdkUnavailableReason().isEmpty());
        // The unavailability is logged while the TriPOS is being built.
        QVERIFY(findLine(logStart, QStringLiteral("*** Card reader SDK not available")) >= 0);
        const APIError unavailable = underlyingFailure(
            QStringLiteral("TriPOS"), 1, QStringLiteral("The card reader software is not installed in this app."));
        QCOMPARE(awaitTask(triPOS->start(credentials(), terminal())).error(), unavailable);
        QCOMPARE(
            awaitTask(triPOS->performSale(Decimal(1), QStringLiteral("T"), QStringLiteral("R"), QUuid::createUuid()))
                .error(),
            unavailable);
        // Shutting down without a reader is allowed and never initialises the simulator.
        triPOS->deinitialize();
        QCOMPARE(simulator().initializeCount(), 0);
    }

    void externalReaderFlow() {
        // A HOME of its own, so the SDK log files read below belong to this row alone.
        const OwnHome home;
        QVERIFY(home.isValid());
        auto triPOS = make();
        // A payment session whose reader is named flow and shares the TriPOS's clock.
        auto session = std::make_shared<PaymentSession>(std::make_shared<PaymentCardReader>(
            QStringLiteral("flow"), PaymentCardReader::flowPreparationFailures(), clock_));

        startReader(*triPOS);
        QList<PreparationEvent> events;
        // Gathers every preparation event until the stream ends.
        auto preparation = [](AsyncStream<PreparationEvent> stream, QList<PreparationEvent>& out) -> QCoro::Task<> {
            while (auto event = co_await stream.next()) out << *event;
        }(session->preparationEvents(), events);
        while (!preparation.isReady()) clock_->advance(std::chrono::milliseconds(100));
        // Preparation is driven by the clock in 100 ms steps until the stream ends; it must open
        // with notReady and progress 0, and close with progress 100 and ready.
        QCOMPARE(events.first(), PreparationEvent::notReady());
        QCOMPARE(events[1], PreparationEvent::progress(0));
        QCOMPARE(events[events.size() - 2], PreparationEvent::progress(100));
        QCOMPARE(events.last(), PreparationEvent::ready());

        const QUuid uuid = QUuid::createUuid();
        const auto sale =
            awaitTask(triPOS->performSale(Decimal(20), QStringLiteral("T-1"), QStringLiteral("R-1"), uuid));
        QVERIFY(sale.isSuccess());
        QCOMPARE(sale.value().uuid, uuid);

        triPOS->deinitialize();
        // The explicit shutdown deinitialises once and removes every delegate.
        QCOMPARE(simulator().deinitializeCount(), 1);
        QCOMPARE(simulator().delegateCount(), 0);
        // The SDK kept its own log of the session.
        const auto logs = TriPOS::logFileURLs();
        QVERIFY(!logs.isEmpty());
        QFile latest(logs.last().toLocalFile());
        QVERIFY(latest.open(QIODevice::ReadOnly));
        const QByteArray text = latest.readAll();
        QVERIFY(text.contains("sale: amount 20"));
        // The SDK's log must not contain the account token from credentials().
        QVERIFY(!text.contains(credentials().accountToken.toUtf8()));
    }

    // The reader writes a sale's lines before it answers: the log's folder is looked up as a line
    // is written, so a line written after the answer would land in the home the next row has made.
    void readerLogIsWrittenBeforeTheAnswer_data() {
        // connected decides whether the completion answers or, with no started reader, the error
        // handler does.
        QTest::addColumn<bool>("connected");
        QTest::newRow("approved: the completion") << true;
        QTest::newRow("no reader: the error handler") << false;
    }
    void readerLogIsWrittenBeforeTheAnswer() {
        QFETCH(bool, connected);
        const OwnHome home;
        QVERIFY(home.isValid());
        auto triPOS = make();
        if (connected) startReader(*triPOS);
        struct Answer {
            QSemaphore given;
            QByteArray log; // the reader's log as the answer came
        };
        const auto answer = std::make_shared<Answer>();
        // Reads every log file at the moment the answer arrives, then signals the test.
        const auto readLog = [answer] {
            for (const auto& url : TriPOS::logFileURLs()) {
                QFile file(url.toLocalFile());
                if (file.open(QIODevice::ReadOnly)) answer->log += file.readAll();
            }
            answer->given.release();
        };
        ReaderSDK::VTPSaleRequest request;
        request.transactionAmount = QStringLiteral("7");
        // Calls the SDK directly, bypassing the TriPOS sale path, with both handlers reading the
        // log.
        readerSDK().sharedVtp()->processSaleRequest(
            request, [readLog](const auto&) { readLog(); }, [readLog](const auto&) { readLog(); });
        QVERIFY(answer->given.tryAcquire(1, Test::eventTimeoutMs));
        // The sale's last line was already written when the answer came.
        QVERIFY2(answer->log.trimmed().endsWith("sale finished"), answer->log.constData());
    }

    // The reader's thread may let go last of a sale's handlers, here as it forgets a sale it never
    // answered, after the processor has gone: they end on the main thread with the flow's callbacks.
    void saleHandlersEndOnTheMainThread() {
        // Resets the simulator on disconnect, on the reader's thread, which drops the held sale
        // and its handlers there.
        struct Forgetter : ReaderSDK::VTPDelegate {
            void deviceDidConnect(const std::optional<QString>&, const std::optional<QString>&,
                                  const std::optional<QString>&) override {}
            void deviceDidDisconnect() override { simulator().reset(); }
            void deviceDidError(const std::optional<ReaderSDK::VTPError>&) override {}
        };
        // The reader holds the sale and never answers it on its own.
        script([](ReaderScript& s) { s.holdSale = true; });
        const auto analyticsEnd = std::make_shared<std::atomic<QThread*>>(nullptr);
        const auto lateApprovalEnd = std::make_shared<std::atomic<QThread*>>(nullptr);
        {
            ProcessorAnalytics analytics;
            analytics.internalError = [note = std::make_shared<EndNote>(analyticsEnd)](const InternalErrorReport&) {};
            TriPOS::Options options;
            options.libraryPath = QStringLiteral(QM_READER_SDK_PATH);
            options.clock = clock_;
            TriPOS triPOS(Mode::prerelease(Mode::PrereleaseEnvironment::staging), analytics, options);
            // Like the analytics callback, the late-approval callback carries a note.
            auto sale = triPOS.performSale(Decimal(5), QStringLiteral("T"), QStringLiteral("R"), QUuid::createUuid(),
                                           [note = std::make_shared<EndNote>(lateApprovalEnd)](ProcessorSale) {});
            // An hour is past the 180 s default, so the sale ends with an unknown outcome.
            clock_->advance(std::chrono::hours(1)); // past the sale's time-out
            QVERIFY(sale.isReady());
            QVERIFY(awaitTask(sale).error().isOutcomeUnknown());
        }
        // The held sale's handlers hold them still.
        QVERIFY(!analyticsEnd->load());
        QVERIFY(!lateApprovalEnd->load());
        ReaderSDK::VTP& vtp = *readerSDK().sharedVtp();
        const auto forgetter = std::make_shared<Forgetter>();
        vtp.addDelegate(forgetter);
        const auto cleanup = qScopeGuard([&] { vtp.removeDelegate(forgetter.get()); });
        simulator().simulateDisconnect(); // the forgetter runs on the reader's thread
        // Both notes end on the test's main thread once the reader lets go.
        QTRY_VERIFY_WITH_TIMEOUT(analyticsEnd->load() && lateApprovalEnd->load(), Test::eventTimeoutMs);
        QCOMPARE(analyticsEnd->load(), QThread::currentThread());
        QCOMPARE(lateApprovalEnd->load(), QThread::currentThread());
    }

    void logFilesOldestFirst() {
        const OwnHome home; // the folder starts missing
        QVERIFY(home.isValid());
        QDir logs(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/Logs"));
        // The cache location lies under the temporary HOME.
        QVERIFY(logs.path().startsWith(home.path()));
        QVERIFY(!logs.exists());
        // A missing folder and an empty folder both give an empty list.
        QCOMPARE(TriPOS::logFileURLs(), QList<QUrl>{});
        QVERIFY(logs.mkpath(QStringLiteral(".")));
        QCOMPARE(TriPOS::logFileURLs(), QList<QUrl>{});

        // Three days back and an hour apart: b.log gets base + 3 h, c.log base + 2 h and a.log
        // base + 1 h.
        const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-3);
        const QStringList names{QStringLiteral("b.log"), QStringLiteral("c.log"), QStringLiteral("a.log")};
        for (int i = 0; i < names.size(); ++i) {
            QFile file(logs.filePath(names[i]));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
            file.close(); // so that no later flush moves the date
            // setFileTime works only on an open file, so the file is opened again.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(base.addSecs(3600 * (names.size() - i)), QFileDevice::FileModificationTime));
        }
        QList<QUrl> expected;
        for (const char* name : {"a.log", "c.log", "b.log"})
            expected << QUrl::fromLocalFile(logs.filePath(QString::fromLatin1(name)));
        // Oldest first by modification time gives a.log, c.log, b.log, which is not name order.
        QCOMPARE(TriPOS::logFileURLs(), expected);
    }
};

// Runs without a GUI application.
QTEST_GUILESS_MAIN(TriPOSTest)
#include "TriPOSTest.moc"
