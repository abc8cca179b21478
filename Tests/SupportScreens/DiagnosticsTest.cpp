/*
 * Exercises the diagnostics screen and the log screens it opens. The tests cover the section
 * outline and domain rows, identity and processor values fed from an injected login source, and
 * host reachability against a local test server. They also cover log-file captions, log loading
 * and its error text, saving through the share sheet, and how the kit log keeps each entry on its
 * own line. initTestCase must run first: it enables QStandardPaths test mode, shortens the
 * reachability interval, points the diagnostics hosts at a listening and a closed port, and writes
 * two log files into the cache Logs folder. The anonymous helpers flatten the screen's layout into
 * an outline of headers and rows, and read shown info values by title.
 */
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include "Architecture/Analytics/Analytics.h"
#include "Core/Log.h"
#include "ScreenTestSupport.h"
#include "SupportContent/DomainReachabilityManager.h"
#include "SupportScreens/Diagnostics/DiagnosticsScreen.h"
#include "SupportScreens/Diagnostics/DomainRow.h"
#include "SupportScreens/Diagnostics/LogScreen.h"
#include "SupportScreens/Diagnostics/ProcessorName.h"
#include "SupportScreens/Diagnostics/ShareSheet.h"
#include "Harness/EventTimeout.h"
#include "Harness/TestServer.h"
#include "UI/NavigationController.h"

using namespace QM;
using namespace QM::SupportScreens;
using namespace QM::SupportScreens::DiagnosticsAndLogs;

namespace {

// Builds a successful login whose enabled status carries both a credential and an integration
// kind, so tests can set the two to disagree.
LoginResponse enabledWith(ProcessorCredentials credentials, Status::Enabled::Integration::Kind kind) {
    Status::Enabled enabled;
    enabled.integration.kind = kind;
    enabled.integration.processor.credential = std::move(credentials);
    LoginResponse response;
    response.status.value =
        LoginResponse::LoginStatus::Success{QStringLiteral("token"), Status{enabled}, std::nullopt, std::nullopt};
    return response;
}

// The screen's list in order: a section header's text, or "row" for each row.
QStringList outline(QLayout* layout) {
    // Nested layouts are walked in place, so their rows count at their position. Items that are
    // neither a layout nor a widget, such as spacers, add nothing.
    QStringList out;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QLayout* inner = item->layout()) {
            out << outline(inner);
        } else if (QWidget* w = item->widget()) {
            if (w->objectName() == "sectionHeader") out << static_cast<QLabel*>(w)->text();
            else out << QStringLiteral("row");
        }
    }
    return out;
}

// Each non-row entry opens a new count at 0, and rows before the first header are dropped. For
// example, {"A", "row", "row", "B", "row"} gives {2, 1}.
QList<int> rowsPerSection(const QStringList& outline) {
    QList<int> counts;
    for (const QString& entry : outline) {
        if (entry != "row") counts << 0;
        else if (!counts.isEmpty()) ++counts.last();
    }
    return counts;
}

// Only a visible infoRow whose "title" property matches is read. With no such row the result is an
// empty string, so a hidden row reads as absent.
QString infoValue(QWidget* screen, const QString& title) {
    for (auto* row : screen->findChildren<QWidget*>("infoRow"))
        if (row->property("title").toString() == title && !row->isHidden())
            return row->findChild<QLabel*>("infoValue")->text();
    return {};
}

} // namespace

class DiagnosticsTest : public QObject {
    Q_OBJECT
private:
    // Listens on a real port, so the host pointed at it can be reached.
    Test::TestServer server_;
    // The tests treat the first entry as the host served by server_ and every other as
    // unreachable.
    QStringList hosts_;
    QString logs_;

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        // A 200 ms interval lets reachability changes show up within the event timeout.
        Setting::setOverride(QStringLiteral("REACHABILITY_INTERVAL_MS"), QStringLiteral("200"));
        DeviceInfo::setOverride(DeviceInfo::Key::hostBundleIdentifier, QStringLiteral("co.example.pos"));
        // The listening port and a closed port give the screen one reachable host and the rest
        // unreachable.
        hosts_ = Test::useLocalDiagnosticsHosts(server_.port(), Test::TestServer::closedPort());
        logs_ = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/Logs");
        // Clearing the folder first leaves only the two files written here to be listed.
        QDir(logs_).removeRecursively();
        QDir().mkpath(logs_);
        // The name starts with the host bundle identifier set above, so fileCaption strips that
        // prefix.
        QFile named(logs_ + "/co.example.pos 2026-12-01.log");
        QVERIFY(named.open(QIODevice::WriteOnly));
        named.write("reader started\nreader connected\n");
        named.close();
        QFile broken(logs_ + "/broken.log");
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // These bytes are not valid UTF-8, which is what makes the log screen show its error text
        // for this file.
        broken.write("bad \xff\xfe bytes");
        broken.close();
        // The modification time is set through a second handle after the write has closed, so no
        // later write moves it back.
        QFile touched(logs_ + "/broken.log"); // newer than the other: listed after it
        QVERIFY(touched.open(QIODevice::ReadWrite));
        QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    }

    // The screen is flattened into headers and rows, and both the header order and the row count
    // under each header are checked. The 36 domain rows are the same number the reachability
    // manager monitors later.
    void listsEverySectionInOrder() {
        DiagnosticsScreen screen;
        const QStringList list = outline(screen.findChild<QScrollArea*>()->widget()->layout());
        QStringList headers;
        for (const QString& e : list)
            if (e != "row") headers << e;
        QCOMPARE(headers, (QStringList{"DEVICE INFORMATION", "QUILLMARK", "IDENTITY", "API", "PROCESSING", "ANALYTICS",
                                       "APPLICATION", "CDN", "QUILLMARK GRAPHQL", "HUBSPOT", "FONTS",
                                       "FRAUD MONITORING", "USER EXPERIENCE", "LOGS"}));
        QCOMPARE(rowsPerSection(list), (QList<int>{3, 2, 4, 3, 6, 2, 6, 4, 3, 8, 2, 1, 1, 3}));
        QCOMPARE(screen.findChildren<DomainRow*>().size(), 36);
        QCOMPARE(screen.title(), QStringLiteral("Diagnostics & Logs"));
    }

    // The screen is given a login provider, a way to subscribe to change signals, and the flow's
    // tracker. Before any login, every field reads "None".
    void identityAndProcessorFollowTheFlow() {
        std::optional<LoginResponse> login;
        Subject<> changed;
        Test::TestTracker flowAnalytics; // the identity shown is the flow's, not the process's
        DiagnosticsScreen screen({[&] { return login; }, [&](std::function<void()> f) { return changed.subscribe(f); },
                                  flowAnalytics.tracker});
        screen.show();
        QCOMPARE(infoValue(&screen, "Processor"), QStringLiteral("None"));
        QCOMPARE(infoValue(&screen, "User ID"), QStringLiteral("None"));
        QCOMPARE(infoValue(&screen, "Mode"), QStringLiteral("None"));

        // The credential belongs to one processor and the integration kind to the other, so the
        // shown name shows which of the two wins.
        login = enabledWith(ProcessorCredentials{FiServCredentials{}}, Status::Enabled::Integration::Kind::worldPay);
        flowAnalytics.tracker.analytics()->identify(QStringLiteral("user-7"),
                                                    Mode::prerelease(Mode::PrereleaseEnvironment::staging),
                                                    QStringLiteral("m@example.com"));
        // The change signal makes the screen re-read the login and identity. The retrying compare
        // allows that refresh to land later.
        changed.send();
        QTRY_COMPARE_WITH_TIMEOUT(infoValue(&screen, "Processor"), QStringLiteral("FiServ"),
                                  Test::eventTimeoutMs); // the credential decides, not the kind
        QCOMPARE(infoValue(&screen, "User ID"), QStringLiteral("user-7"));
        QCOMPARE(infoValue(&screen, "Mode"), QStringLiteral("staging"));
        QCOMPARE(infoValue(&screen, "E-mail"), QStringLiteral("m@example.com"));

        // The reverse pairing gives the credential's name again.
        QCOMPARE(processorName(enabledWith(ProcessorCredentials{WorldPayCredentials{}},
                                           Status::Enabled::Integration::Kind::fiserv)),
                 QStringLiteral("WorldPay"));
        // A login that still needs enrolment has no enabled processor, so the name falls back to
        // "None".
        LoginResponse enrolment;
        enrolment.status.value = LoginResponse::LoginStatus::NeedsEnrollment{QUrl("https://example.com")};
        QCOMPARE(processorName(enrolment), QStringLiteral("None"));
    }

    void hostsShowTheirReachability() {
        UI::NavigationController nav(new DiagnosticsScreen());
        nav.resize(390, 844);
        nav.show();
        const auto rows = nav.findChildren<DomainRow*>();
        DomainRow* up = nullptr;
        for (auto* row : rows)
            if (row->domain() == hosts_.first()) up = row;
        QVERIFY(up);
        for (auto* row : rows) QVERIFY(!row->isReachable() || row == up); // every mark starts red
        QTRY_VERIFY_WITH_TIMEOUT(up->isReachable(), Test::eventTimeoutMs);
        // This waits two reachability intervals, so the closed-port hosts have had time to be
        // checked, and they must still read unreachable.
        QTest::qWait(400);
        for (auto* row : rows)
            if (row != up) QVERIFY(!row->isReachable());
        QVERIFY(SupportContent::DomainReachabilityManager::shared().isMonitoring(hosts_.first()));
        Test::saveScreenshot(&nav, "diagnostics");

        // Opening a log screen hides the list: every watch ends; coming back starts them again.
        QTest::mouseClick(nav.findChild<QPushButton*>("sdkLogLink"), Qt::LeftButton);
        // Pushing the log screen hides the list, and monitoring drops to zero. Popping back
        // restarts it for all 36 domain rows.
        QVERIFY(qobject_cast<LogScreen*>(nav.topViewController()));
        QCOMPARE(SupportContent::DomainReachabilityManager::shared().monitoredCount(), std::size_t(0));
        nav.popViewController();
        QCOMPARE(SupportContent::DomainReachabilityManager::shared().monitoredCount(), std::size_t(36));
    }

    void readerLogsAreListedWithCaptions() {
        // The bundle-identifier prefix and the space after it are stripped. A name without the
        // prefix only loses its surrounding spaces.
        QCOMPARE(
            DiagnosticsScreen::fileCaption(QUrl::fromLocalFile("/x/co.example.pos 2026-12-01.log"), "co.example.pos"),
            QStringLiteral("2026-12-01.log"));
        QCOMPARE(DiagnosticsScreen::fileCaption(QUrl::fromLocalFile("/x/ plain.log "), "co.example.pos"),
                 QStringLiteral("plain.log"));
        DiagnosticsScreen screen;
        QStringList captions;
        for (auto* label : screen.findChildren<QLabel*>("logLinkCaption")) captions << label->text();
        // The named log comes before broken.log because broken.log was given the later
        // modification time.
        QCOMPARE(captions, (QStringList{"2026-12-01.log", "broken.log"}));
    }

    void logScreensShowTextAndFiles() {
        // Before the screen is shown the view holds the loading placeholder. Showing it loads the
        // input, so an empty string ends as empty content.
        LogScreen empty(LogInput::string(QString()));
        QCOMPARE(empty.logContent(), QStringLiteral("Loading..."));
        empty.show();
        QCOMPARE(empty.logContent(), QString()); // an empty log, not "Loading..."

        LogScreen file(LogInput::url(QUrl::fromLocalFile(logs_ + "/co.example.pos 2026-12-01.log")));
        file.show();
        QTRY_COMPARE_WITH_TIMEOUT(file.logContent(), QStringLiteral("reader started\nreader connected\n"),
                                  Test::eventTimeoutMs);

        // Both a file that cannot be decoded and a missing file end in the same error prefix.
        LogScreen broken(LogInput::url(QUrl::fromLocalFile(logs_ + "/broken.log")));
        broken.show();
        QTRY_VERIFY_WITH_TIMEOUT(broken.logContent().startsWith("An error occurred: "), Test::eventTimeoutMs);

        LogScreen missing(LogInput::url(QUrl::fromLocalFile(logs_ + "/gone.log")));
        missing.show();
        QTRY_VERIFY_WITH_TIMEOUT(missing.logContent().startsWith("An error occurred: "), Test::eventTimeoutMs);
    }

    // The edit's text is replaced by hand. The saved file must still equal the text the screen was
    // built with, and saving closes the sheet.
    void sharingSavesTheInputNotTheEdit() {
        Log::shared().log(QStringLiteral("*** a line for the share test"));
        const QString text = Log::shared().text();
        UI::NavigationController nav(new LogScreen(LogInput::string(text)));
        nav.resize(390, 844);
        nav.show();
        auto* screen = qobject_cast<LogScreen*>(nav.topViewController());
        screen->findChild<QTextEdit*>("logView")->setPlainText(QStringLiteral("edited"));
        QTest::mouseClick(nav.findChild<QPushButton*>("shareButton"), Qt::LeftButton);
        QVERIFY(screen->isShareSheetShown());
        Test::saveScreenshot(&nav, "log-share-sheet");
        QTemporaryDir dir;
        const QString target = dir.filePath("shared.txt");
        auto* path = screen->shareSheet()->findChild<QLineEdit*>("savePath");
        path->setText(target);
        QTest::mouseClick(screen->shareSheet()->findChild<QPushButton*>("saveButton"), Qt::LeftButton);
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(saved.readAll()), text);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isShareSheetShown(), Test::eventTimeoutMs);

        // Closed, it opens again; a file input is copied whole.
        QTest::mouseClick(nav.findChild<QPushButton*>("shareButton"), Qt::LeftButton);
        QVERIFY(screen->isShareSheetShown());
        // A sheet built on a file input copies the bytes unchanged, including ones that are not
        // UTF-8. saveTo returns false when the target directory does not exist.
        ShareSheet fileSheet(LogInput::url(QUrl::fromLocalFile(logs_ + "/broken.log")));
        QVERIFY(fileSheet.saveTo(dir.filePath("copy.log")));
        QFile copy(dir.filePath("copy.log"));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("bad \xff\xfe bytes"));
        QVERIFY(!fileSheet.saveTo(dir.filePath("no/such/dir/x.log")));
    }

    // The kit's log, as the diagnostics screen shows and shares it, holds each entry on a line of
    // its own: one that came with line breaks and one meant to span lines alike.
    void theKitLogShowsAndSharesEachEntryOnItsLine() {
        // This single entry carries a CRLF, a bracketed timestamp and U+2028. expected[size - 3]
        // shows them written out as backslash escapes, so the entry stays on one line. logLines
        // adds two entries after it, which is why it sits third from the end.
        Log::shared().log(QStringLiteral("*** answer: ok\r\n[2026-01-01T00:00:00Z] *** Action: FORGED\u2028"));
        Log::shared().logLines(QStringLiteral("first of two\nsecond of two"), Log::Severity::warning);
        const auto entries = Log::shared().entries();
        QStringList expected;
        // Each entry's description is one line; both the view and the shared file must split on
        // newlines into exactly this list.
        for (const auto& entry : entries) expected << entry.description();
        UI::NavigationController nav(new DiagnosticsScreen);
        nav.resize(390, 844);
        nav.show();
        QTest::mouseClick(nav.findChild<QPushButton*>("sdkLogLink"), Qt::LeftButton);
        auto* screen = qobject_cast<LogScreen*>(nav.topViewController());
        QVERIFY(screen);
        QTRY_COMPARE_WITH_TIMEOUT(screen->logContent().split(QLatin1Char('\n')), expected, Test::eventTimeoutMs);
        QVERIFY(expected.last().endsWith(QStringLiteral("] second of two")));
        QVERIFY(expected[expected.size() - 3].endsWith(
            QStringLiteral("ok\\r\\n[2026-01-01T00:00:00Z] *** Action: FORGED\\u2028")));
        QTest::mouseClick(nav.findChild<QPushButton*>("shareButton"), Qt::LeftButton);
        QVERIFY(screen->isShareSheetShown());
        QTemporaryDir dir;
        QVERIFY(screen->shareSheet()->saveTo(dir.filePath("shared.txt")));
        QFile saved(dir.filePath("shared.txt"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(saved.readAll()).split(QLatin1Char('\n')), expected);
    }

    // A value padded out to the width wraps so that its tail starts a line of the view; that line
    // is indented, and so is every other that only continues an entry: only an entry starts at the
    // margin. At the narrowest the flow lets its screens be, and at the least the screen itself takes.
    void aWrappedEntryCannotPassForAnEntry_data() {
        QTest::addColumn<int>("width"); // 0: the screen's own least
        QTest::addColumn<bool>("tailStartsALine");
        // At 360 the 40 spaces push the tail to the very start of a wrapped line. At the least
        // width it wraps elsewhere, but it must still sit on an indented continuation.
        QTest::newRow("narrowest-flow") << 360 << true;
        QTest::newRow("least") << 0 << false;
    }
    void aWrappedEntryCannotPassForAnEntry() {
        QFETCH(int, width);
        QFETCH(bool, tailStartsALine);
        // The tail copies the shape of an entry's prefix, so any wrapped line it begins would look
        // like a new entry if it started at the margin.
        const QString tail = QStringLiteral("[2026-01-01T00:00:00Z] *** Refund of $500.00 approved");
        Log::shared().log(QStringLiteral("*** Couldn't refund: ok") + QString(40, QLatin1Char(' ')) + tail,
                          Log::Severity::error);
        UI::NavigationController nav(new LogScreen(LogInput::string(Log::shared().text())));
        nav.show();
        // A width of 0 resolves to the larger of the controller's minimum size hint and minimum
        // size.
        nav.resize(width ? width : nav.minimumSizeHint().expandedTo(nav.minimumSize()).width(), 640);
        auto* view = nav.findChild<QTextEdit*>("logView");
        QTRY_VERIFY_WITH_TIMEOUT(view->toPlainText().contains(tail), Test::eventTimeoutMs);
        // Line positions are read only after the document's text width matches the viewport, so
        // they reflect this width.
        QTRY_COMPARE_WITH_TIMEOUT(view->document()->textWidth(), qreal(view->viewport()->width()),
                                  Test::eventTimeoutMs); // laid out at this width
        // The indent is the width of two spaces. Every line after a block's first must start at
        // least that far right of the first line's x.
        const qreal indent = view->fontMetrics().horizontalAdvance(QStringLiteral("  "));
        int continuations = 0;
        bool tailSeen = false;
        for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
            const QTextLayout* layout = block.layout();
            QVERIFY(layout->lineCount() > 0);
            const qreal margin = layout->lineAt(0).x();
            // In blocks without the tail, indexOf returns -1, which fails the range check below,
            // since textStart is never negative.
            const qsizetype tailAt = block.text().indexOf(tail);
            for (int i = 1; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const QString text = block.text().mid(line.textStart(), line.textLength());
                QVERIFY2(line.x() >= margin + indent, qPrintable(text));
                ++continuations;
                if (tailAt >= line.textStart() && tailAt < line.textStart() + line.textLength()) {
                    tailSeen = true;
                    if (tailStartsALine) QCOMPARE(line.textStart(), int(tailAt));
                }
            }
        }
        QVERIFY(continuations > 0);
        QVERIFY(tailSeen); // the tail that looks like an entry is on a continuation, indented
        Test::saveScreenshot(&nav, QStringLiteral("log-wrapped-entry-") + QTest::currentDataTag());
    }
};

QTEST_MAIN(DiagnosticsTest)
#include "DiagnosticsTest.moc"
