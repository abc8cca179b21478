/*
 * Checks that charging the test card, keyed or scanned, leaves its number and security code
 * nowhere: not in standard output or error, the log, a notification, or any file under the
 * process's writable folders. CapturedOutput redirects descriptors 1 and 2 into a temporary file
 * for a span of code. leaks searches text for the card's number and code, and fileLeaks runs it
 * over every file under a folder. main points HOME, the XDG folders and TMPDIR at one fresh folder
 * before the application starts, so every file the run writes can be searched. The first test
 * shows the search finds the number in several spellings; the second relies on that search.
 */
#include <unistd.h>

#include <QApplication>
#include <QDirIterator>
#include <QJsonDocument>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include "Core/Log.h"
#include "Core/NotificationCenter.h"
#include "Processors/Device/DeviceStatus.h"
#include "Screens/ManualCardEntry/CardComponentField.h"
#include "Screens/ManualCardEntry/CardImage.h"
#include "Screens/ManualCardEntry/CardScannerScreen.h"
#include "Screens/ManualCardEntry/ManualCardEntryScreen.h"
#include "Screens/ManualCardEntry/ManualCardFixture.h"
#include "Screens/ManualCardEntry/ManualCardProcessingScreen.h"
#include "Harness/TestOutput.h"

using namespace QM;
using namespace QM::Screens;
using namespace QM::ManualCardTest;

namespace {

// Everything the process writes to standard output and standard error, kept in a file.
class CapturedOutput {
public:
    // Flushing first sends text buffered before capture to the real terminal, not the file; the
    // dup copies keep the original descriptors so finish() can put them back.
    CapturedOutput() {
        file_.open();
        std::fflush(stdout);
        std::fflush(stderr);
        savedOut_ = ::dup(1);
        savedErr_ = ::dup(2);
        ::dup2(file_.handle(), 1);
        ::dup2(file_.handle(), 2);
    }
    // A check that fails inside leaves without finish(): its message is shown after all.
    ~CapturedOutput() {
        // savedOut_ is -1 once finish() has run, so the descriptors are restored only once;
        // otherwise the captured text is echoed to the restored stdout so a failure's messages are
        // not lost.
        if (savedOut_ < 0) return;
        const QByteArray text = finish();
        std::fwrite(text.constData(), 1, text.size(), stdout);
    }
    // Flushes again so everything printed during capture reaches the file, restores both streams,
    // then reads the file from its start: all bytes written to either stream.
    QByteArray finish() {
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(savedOut_, 1);
        ::dup2(savedErr_, 2);
        ::close(savedOut_);
        ::close(savedErr_);
        savedOut_ = savedErr_ = -1;
        file_.seek(0);
        return file_.readAll();
    }

private:
    QTemporaryFile file_;
    int savedOut_ = -1;
    int savedErr_ = -1;
};

// Where the card's number or security code would show if they leaked.
QStringList leaks(const QByteArray& text, const QString& where) {
    const auto card = testCard();
    // Built on the first call only and reused by every later call.
    static const QRegularExpression number = writtenAnyhow(card.cardNumber);
    // The lookarounds reject the code inside a longer run of letters, digits or dashes: a code of
    // 123 matches in " 123," but not in "x123" or "123-4".
    const QRegularExpression cvv("(?<![0-9A-Za-z-])" + card.cardCVV + "(?![0-9A-Za-z-])");
    QStringList found;
    const QString s = QString::fromUtf8(text);
    if (number.match(s).hasMatch()) found << where + ": card number";
    if (cvv.match(s).hasMatch()) found << where + ": security code";
    return found;
}

QStringList fileLeaks(const QString& root) {
    QStringList found;
    // Hidden and system files and all subfolders are included, so dotfiles are searched too.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // Files over 64 MiB or ones that cannot be opened are skipped rather than failing the
        // search.
        if (file.size() > 64 * 1024 * 1024 || !file.open(QIODevice::ReadOnly)) continue;
        found << leaks(file.readAll(), file.fileName());
    }
    return found;
}

} // namespace

class ManualCardSafetyTest : public QObject {
    Q_OBJECT
    QString writableRoot;
    // Filled by the observer below; the charge test clears it per row.
    QList<Notification> notifications;
    Subscription observer;

public:
    explicit ManualCardSafetyTest(QString root) : writableRoot(std::move(root)) {}

private slots:
    void initTestCase() {
        Setting::setOverride(QStringLiteral("camera_usage_description"), QStringLiteral("Scans the payer's card."));
        // An empty name subscribes to every notification; the subscription is kept in a member for
        // the whole test case.
        observer =
            NotificationCenter::defaultCenter().addObserver({}, [this](const Notification& n) { notifications << n; });
    }

    // The search finds the card's number however it is written, whatever stands between its
    // digits, in what the process prints and in the files it writes.
    void leaksAreFoundHoweverWritten_data() {
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<bool>("leak");
        // Brand and last four digits alone must not count as a leak.
        QTest::newRow("the card named, never shown") << QByteArray("card VISA *4316, REF-777") << false;
        QTest::newRow("grouped with dashes") << QByteArray("4929-3872-1065-4316") << true;
        QTest::newRow("grouped with spaces") << QByteArray("4929 3872 1065 4316") << true;
        // The dashes written as escape sequences must still be seen through.
        QTest::newRow("dashes escaped") << QByteArray("4929\\u20133872\\u20131065\\u20134316") << true;
        QTest::newRow("one digit at a time") << QByteArray("4/9/2/9/3/8/7/2/1/0/6/5/4/3/1/6") << true;
    }
    void leaksAreFoundHoweverWritten() {
        QFETCH(QByteArray, written);
        QFETCH(bool, leak);
        QByteArray console;
        {
            CapturedOutput output;
            std::fprintf(stdout, "%s\n", written.constData());
            // Read inside the block, so the destructor then finds savedOut_ at -1 and does
            // nothing.
            console = output.finish();
        }
        QCOMPARE(leaks(console, "console").isEmpty(), !leak);
        // Lies under the folder main gave XDG_DATA_HOME, so the search is tried where real data
        // files land.
        QTemporaryDir folder(writableRoot + QStringLiteral("/data/watched-XXXXXX"));
        QFile file(folder.filePath(QStringLiteral("written.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(written);
        file.close();
        QCOMPARE(fileLeaks(folder.path()).isEmpty(), !leak);
    }

    // Typed and scanned, a card becomes a payment, and its number and security code show up
    // nowhere: not in the log, the console, a notification or any file the kit wrote.
    void chargeLeavesNoCardData_data() {
        QTest::addColumn<bool>("scanned");
        QTest::newRow("keyed") << false;
        QTest::newRow("scanned") << true;
    }
    void chargeLeavesNoCardData() {
        QFETCH(bool, scanned);
        notifications.clear();
        const auto card = testCard();
        // Capture spans the whole block, including the charge's teardown, so output printed while
        // it is destroyed is searched too.
        CapturedOutput output;
        QStringList found;
        {
            OnScreenCharge charge;
            QVERIFY(charge.openForm());
            if (scanned) {
                auto* form = charge.form();
                QTest::mouseClick(form->findChild<QPushButton*>("scanCardButton"), Qt::LeftButton);
                QVERIFY(form->cardScanner());
                // The scanned number must be the test card's, since the card-reference request is
                // compared with card.cardNumber below.
                form->cardScanner()->scanImage(cardImage({"4929 3872 1065 4316", "VALID THRU 01/39", "JOHN SMITH"}));
                QVERIFY(
                    KeyedCharge::waitUntil([&] { return !charge.field("cardNumberField")->text().isEmpty(); }, 120000));
                QCOMPARE(charge.field("cardholderNameField")->text(), QStringLiteral("JOHN SMITH"));
                QCOMPARE(charge.field("expirationField")->text(), QStringLiteral("01/39"));
                QTest::keyClicks(charge.field("securityCodeField"), card.cardCVV);
                QTest::keyClicks(charge.field("zipCodeField"), card.cardZip);
            } else {
                charge.type(card);
            }
            QVERIFY(charge.charge());
            QVERIFY(KeyedCharge::waitUntil([&] { return charge.flow.count<Actions::TransactionComplete>() > 0; }));
            QVERIFY(charge.shown<QWidget>("screen.postsale"));
            const auto cardRef = ServedFlow::body(charge.flow.server.requestsTo(cardRefPath).last());
            // The number did reach the server, so its absence everywhere else means something.
            QCOMPARE(cardRef["CardNumber"].toString(), card.cardNumber);
            QCOMPARE(charge.payments(), 1);
            // Searched inside the block, while the charge still exists.
            found << fileLeaks(charge.flow.settingsDir.path());
        }
        const QByteArray console = output.finish();
        found << leaks(console, "console");
        found << leaks(Log::shared().text().toUtf8(), "log");
        for (const auto& n : notifications) {
            // Each notification is searched as its name, its userInfo as a variant string and as
            // JSON, so a value nested in the map shows in at least one form.
            found << leaks((n.name + " " + QVariant(n.userInfo).toString() +
                            QJsonDocument(QJsonObject::fromVariantMap(n.userInfo)).toJson())
                               .toUtf8(),
                           "notification " + n.name);
        }
        found << fileLeaks(writableRoot);
        found << fileLeaks(Test::outputDirectory());
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
        // This line in the capture shows the charge's own output was actually caught.
        QVERIFY(console.contains("*** Kount success"));
    }
};

// Every place the process may write to (home, settings, caches, data, temporary files) lies
// under one fresh folder, which the test then searches whole.
int main(int argc, char* argv[]) {
    // Removed with its contents when main returns; without it nothing can be redirected, so the
    // run stops.
    QTemporaryDir root;
    if (!root.isValid()) return 1;
    const std::pair<const char*, const char*> places[] = {
        {"HOME", "home"},          {"XDG_CONFIG_HOME", "config"}, {"XDG_CACHE_HOME", "cache"},
        {"XDG_DATA_HOME", "data"}, {"XDG_STATE_HOME", "state"},   {"TMPDIR", "tmp"}};
    // Each variable gets its own subfolder, created and set before QApplication exists so every
    // path the process looks up lies under root.
    for (const auto& [variable, folder] : places) {
        const QString path = root.filePath(QString::fromLatin1(folder));
        QDir().mkpath(path);
        qputenv(variable, QFile::encodeName(path));
    }
    QApplication app(argc, argv);
    ManualCardSafetyTest test(root.path());
    return QTest::qExec(&test, argc, argv);
}
#include "ManualCardSafetyTest.moc"
