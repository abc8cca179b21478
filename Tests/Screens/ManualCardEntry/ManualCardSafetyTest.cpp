#include <unistd.h>

#include <QApplication>
#include <QDirIterator>
#include <QJsonDocument>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTest>
#include <QToolButton>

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
using namespace QM::ManualCardTest;

namespace {

// Everything the process writes to standard output and standard error, kept in a file.
class CapturedOutput {
public:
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
        if (savedOut_ < 0) return;
        const QByteArray text = finish();
        std::fwrite(text.constData(), 1, text.size(), stdout);
    }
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
    QString grouped;
    for (int i = 0; i < card.cardNumber.size(); ++i) grouped += (i && i % 4 == 0 ? " " : "") + card.cardNumber.mid(i, 1);
    const QRegularExpression cvv("(?<![0-9A-Za-z-])" + card.cardCVV + "(?![0-9A-Za-z-])");
    QStringList found;
    const QString s = QString::fromUtf8(text);
    if (s.contains(card.cardNumber) || s.contains(grouped)) found << where + ": card number";
    if (cvv.match(s).hasMatch()) found << where + ": security code";
    return found;
}

QStringList fileLeaks(const QString& root) {
    QStringList found;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.size() > 64 * 1024 * 1024 || !file.open(QIODevice::ReadOnly)) continue;
        found << leaks(file.readAll(), file.fileName());
    }
    return found;
}

struct Charge : KeyedCharge {
    std::shared_ptr<CallObserver> calls = std::make_shared<CallObserver>();
    DeviceStatus deviceStatus{calls, false};
    std::unique_ptr<ManualCardEntryScreen> form;
    std::unique_ptr<ManualCardProcessingScreen> processing;

    bool openForm() {
        if (!reachForm()) return false;
        form = std::make_unique<ManualCardEntryScreen>(flow.store, deviceStatus);
        form->resize(390, 844);
        form->show();
        return true;
    }
    CardComponentField* field(const char* name) { return form->findChild<CardComponentField*>(name); }

    // Charge, then what the flow would do: the processing screen, until the payment is made.
    bool chargeAndProcess() {
        QTest::mouseClick(form->findChild<QPushButton*>("chargeButton"), Qt::LeftButton);
        if (flow.state().navigation.stack().back().kind != Kind::manualCardProcessor) return false;
        processing = std::make_unique<ManualCardProcessingScreen>(flow.store);
        processing->show();
        return waitUntil([this] { return flow.count<Actions::TransactionComplete>() > 0; });
    }
};

} // namespace

class ManualCardSafetyTest : public QObject {
    Q_OBJECT
    QList<Notification> notifications;
    Subscription observer;

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        Setting::setOverride(QStringLiteral("camera_usage_description"), QStringLiteral("Scans the payer's card."));
        observer = NotificationCenter::defaultCenter().addObserver({}, [this](const Notification& n) { notifications << n; });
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
        CapturedOutput output;
        QStringList found;
        {
            Charge charge;
            QVERIFY(charge.openForm());
            if (scanned) {
                QTest::mouseClick(charge.form->findChild<QToolButton*>("scanCardButton"), Qt::LeftButton);
                QVERIFY(charge.form->cardScanner());
                charge.form->cardScanner()->scanImage(
                    cardImage({"4929 3872 1065 4316", "VALID THRU 01/39", "JOHN SMITH"}));
                QVERIFY(KeyedCharge::waitUntil([&] { return !charge.field("cardNumber")->text().isEmpty(); }, 120000));
                QCOMPARE(charge.field("name")->text(), QStringLiteral("JOHN SMITH"));
                QCOMPARE(charge.field("expiration")->text(), QStringLiteral("01/39"));
            } else {
                charge.field("name")->setText(card.cardName);
                QTest::keyClicks(charge.field("cardNumber"), "4929 3872 1065 4316");
                charge.field("expiration")->setText(card.cardExp);
            }
            QTest::keyClicks(charge.field("cvv"), card.cardCVV);
            QTest::keyClicks(charge.field("zip"), card.cardZip);
            QVERIFY(charge.chargeAndProcess());
            const auto cardRef = Flow::body(charge.flow.server.requestsTo(cardRefPath).last());
            QCOMPARE(cardRef["CardNumber"].toString(), card.cardNumber);
            QCOMPARE(charge.flow.server.requestsTo("/ttp/v3/transactions/direct-payment").size(), 1);
            found << fileLeaks(charge.flow.settingsDir.path());
        }
        const QByteArray console = output.finish();
        found << leaks(console, "console");
        found << leaks(Log::shared().text().toUtf8(), "log");
        for (const auto& n : notifications) {
            found << leaks((n.name + " " + QVariant(n.userInfo).toString() +
                            QJsonDocument(QJsonObject::fromVariantMap(n.userInfo)).toJson()).toUtf8(),
                           "notification " + n.name);
        }
        found << fileLeaks(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
        found << fileLeaks(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
        found << fileLeaks(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation));
        found << fileLeaks(Test::outputDirectory());
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
        QVERIFY(console.contains("*** Kount success"));
    }
};

QTEST_MAIN(ManualCardSafetyTest)
#include "ManualCardSafetyTest.moc"
