#include <cstdio>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

#include "Core/Log.h"
#include "Core/NotificationCenter.h"
#include "Screens/ManualCardEntry/ManualCardFixture.h"
#include "Harness/ConsoleCapture.h"
#include "Harness/TestOutput.h"
#include "UI/ButtonStyle.h"

using namespace QM;
using namespace QM::Screens;
using namespace QM::ManualCardTest;
using ErrorKind = ManualCardEntryError::Kind;

namespace {

// The typed card's data wherever a row's output may show it: the kept log, the console and the
// files the row wrote to the application's folders. Any six of the number's digits in a row,
// whatever stands between them, are found wherever they are, inside or beside an id too (a random
// id holds a given six digits once in millions); the security code, short enough for random ids
// and addresses to hold by chance, is found as a number of its own.
class CardDataWatch {
public:
    explicit CardDataWatch(ManualCardExpandedProcessingDetails card)
        : card_(std::move(card)), logged_(Log::shared().entries().size()),
          started_(QDateTime::currentDateTime().addSecs(-1)) {}

    QStringList found() {
        QString text = console_.finish();
        const QByteArray shown = text.toUtf8(); // the row's output stays in the test's
        std::fwrite(shown.constData(), 1, size_t(shown.size()), stdout);
        for (const auto& entry : Log::shared().entries().mid(logged_)) text += entry.line + QLatin1Char('\n');
        const QStringList files = written();
        QStringList found;
        const auto look = [&](const QString& where, const QString& what) {
            for (qsizetype i = 0; i + 6 <= card_.cardNumber.size(); ++i)
                if (writtenAnyhow(card_.cardNumber.mid(i, 6)).match(what).hasMatch())
                    found << QStringLiteral("%1: card number digits \"%2\"").arg(where, card_.cardNumber.mid(i, 6));
            const QRegularExpression cvv(QStringLiteral("(?<![0-9A-Za-z])%1(?![0-9A-Za-z])").arg(card_.cardCVV));
            if (cvv.match(what).hasMatch()) found << where + QStringLiteral(": security code");
        };
        look(QStringLiteral("output"), text);
        for (const QString& path : files) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly)) look(path, QString::fromLatin1(file.readAll()));
        }
        found.removeDuplicates();
        return found;
    }

private:
    // The files written since the watch began where the kit keeps its own.
    QStringList written() const {
        QStringList files;
        for (const auto location :
             {QStandardPaths::AppDataLocation, QStandardPaths::AppConfigLocation, QStandardPaths::CacheLocation}) {
            QDirIterator it(QStandardPaths::writableLocation(location), QDir::Files | QDir::Hidden,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                it.next();
                if (it.fileInfo().lastModified() >= started_ && it.fileInfo().size() < 64 * 1024 * 1024)
                    files << it.filePath();
            }
        }
        files.removeDuplicates();
        return files;
    }

    ManualCardExpandedProcessingDetails card_;
    qsizetype logged_;
    QDateTime started_;
    Test::ConsoleCapture console_;
};

} // namespace

// The keyed charge on screen, as the flow builds it: a failed attempt comes back to the
// very form the merchant typed, no payment is made, and the next attempt goes through.
class ManualCardFlowTest : public QObject {
    Q_OBJECT
private slots:
    // The watch finds the card wherever a row may leave it, however it is written: the console,
    // the log, or a file in the application's data folder.
    void theWatchFindsTheCardWhereverItIs_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("leak");
        QTest::newRow("the card named, never shown") << "console"
                                                     << "card VISA *4316, REF-777" << false;
        QTest::newRow("the console, grouped with dashes") << "console"
                                                          << "4929-3872-1065-4316" << true;
        QTest::newRow("the console, dashes escaped") << "console"
                                                     << "4929\\u20133872\\u20131065\\u20134316" << true;
        QTest::newRow("the log, six digits spaced") << "log"
                                                    << "9 3 8 7 2 1" << true;
        QTest::newRow("the log, the security code") << "log"
                                                    << "cvv=7316;" << true;
        QTest::newRow("a data file, dotted") << "file"
                                             << "4929.3872.1065.4316" << true;
        QTest::newRow("a data file, URL-encoded") << "file"
                                                  << "4929%203872%201065%204316" << true;
    }
    void theWatchFindsTheCardWhereverItIs() {
        QFETCH(QString, where);
        QFETCH(QString, written);
        QFETCH(bool, leak);
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QFile file(folder + QStringLiteral("/watched.txt"));
        QStringList found;
        {
            CardDataWatch watch(testCard());
            if (where == "console") std::fprintf(stdout, "%s\n", qPrintable(written));
            if (where == "log") Log::shared().log(written, Log::Severity::info);
            if (where == "file") {
                QVERIFY(QDir().mkpath(folder));
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(written.toUtf8());
                file.close();
            }
            found = watch.found();
        }
        file.remove();
        QVERIFY2(found.isEmpty() != leak, qPrintable(found.join(", ")));
    }

    void failedAttemptComesBackToTheTypedForm_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("error");
        QTest::newRow("challenge never answers") << "challenge"
                                                 << "timeout";
        QTest::newRow("card reference refused") << "cardRef"
                                                << "cardRefError(\"cardRefHttpError\")";
        QTest::newRow("collector refused") << "collector"
                                           << "kountError(\"The collector answered with status 503.\")";
    }
    void failedAttemptComesBackToTheTypedForm() {
        QFETCH(QString, fault);
        QFETCH(QString, error);
        OnScreenCharge charge;
        int warnings = 0;
        const auto observer = NotificationCenter::defaultCenter().addObserver(
            QStringLiteral("co.quillmark.sdk.screenTimerWarning"), [&](const Notification&) { ++warnings; });
        if (fault == "challenge") charge.challenge(QString());
        if (fault == "cardRef")
            charge.flow.server.route("POST", cardRefPath, [](const auto&) { return Reply(500, "{}"); });
        if (fault == "collector")
            charge.flow.server.route("POST", "/collect", [](const auto&) { return Reply(503, "{}"); });

        QVERIFY(charge.openForm());
        ManualCardEntryScreen* form = charge.form();
        const auto card = testCard();
        CardDataWatch watch(card);
        charge.type(card);
        const CardFormFields typed = form->fields();
        QVERIFY(charge.charge());
        QVERIFY(charge.shown<QWidget>("screen.manualCardProcessor"));
        if (fault == "challenge") {
            QVERIFY(KeyedCharge::waitUntil([&] { return !charge.flow.server.requestsTo(challengePath).isEmpty(); }));
            charge.flow.clock->advance(std::chrono::seconds(75));
            QCOMPARE(warnings, 4);
            QCOMPARE(charge.flow.count<Actions::ManualCardEntryFailed>(), 0);
            charge.flow.clock->advance(std::chrono::seconds(1));
        }
        QVERIFY(KeyedCharge::waitUntil([&] { return charge.flow.count<Actions::ManualCardEntryFailed>() > 0; }));
        QCOMPARE(charge.flow.last<Actions::ManualCardEntryFailed>()->error.description(), error);
        QCOMPARE(charge.flow.state().navigation.stack().back().kind, Kind::manualCardEntry);
        QCOMPARE(charge.form(), form);
        QCOMPARE(form->fields(), typed);
        QCOMPARE(charge.payments(), 0);
        QVERIFY(charge.flow.state().isShowingTransactionDeclined);
        // The declined sheet covers the host's window in the flow's look.
        auto* tryAgain = charge.shown<QPushButton>("messagePrimaryAction");
        QVERIFY(tryAgain);
        QCOMPARE(tryAgain->text(), QStringLiteral("Try Again"));
        QApplication::processEvents();
        QCOMPARE(tryAgain->grab().toImage().pixelColor(6, tryAgain->height() / 2),
                 UI::ButtonStyle::actionColor(Style{}));
        if (fault == "cardRef") charge.host->grab().save(Test::outputDirectory() + "/ManualCardFlow-declined.png");
        QTest::mouseClick(tryAgain, Qt::LeftButton);
        QVERIFY(!charge.flow.state().isShowingTransactionDeclined);

        // The fault clears; Charge again on the same form.
        charge.challenge(post("turnstileTokenHandler", "{token: 'TOKEN-2'}"));
        charge.flow.server.route("POST", cardRefPath, [](const auto&) { return Reply::json(cardRefAnswer()); });
        charge.flow.server.route("POST", "/collect", [](const auto&) { return Reply::json("{}"); });
        QVERIFY(charge.charge());
        QVERIFY(KeyedCharge::waitUntil([&] { return charge.flow.count<Actions::TransactionComplete>() > 0; }));
        QCOMPARE(charge.payments(), 1);
        QCOMPARE(ServedFlow::body(charge.flow.server.requestsTo(cardRefPath).last())["CardNumber"].toString(),
                 card.cardNumber);
        const QStringList leaked = watch.found();
        QVERIFY2(leaked.isEmpty(), qPrintable(leaked.join(", ")));
    }

    // A payment answered with a server error (even the backend's "Failed" envelope) or with a
    // status the kit does not know may have charged the card: the card says so and leads to the
    // payments with the amount back at $0, and charging again asks for the card: the same card is
    // never sent a second time.
    void paymentOfUnknownOutcomeIsNeverSentAgain_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        auto pending = Backend::transaction();
        pending["status"] = "Pending";
        QTest::newRow("500 failed envelope") << 500 << Backend::failed(500);
        QTest::newRow("200 pending") << 200 << Backend::envelope(pending);
    }
    void paymentOfUnknownOutcomeIsNeverSentAgain() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        OnScreenCharge charge;
        charge.flow.answer("POST", "transactions/direct-payment", body, status);
        charge.flow.answer("GET", "transactions", Backend::envelope(QJsonArray{}));
        QVERIFY(charge.openForm());
        CardDataWatch watch(testCard());
        charge.type(testCard());
        QVERIFY(charge.charge());
        QVERIFY(KeyedCharge::waitUntil([&] { return charge.flow.count<Actions::TransactionComplete>() > 0; }));
        QApplication::processEvents();
        auto* checkPayments = charge.shown<QPushButton>("messagePrimaryAction");
        QVERIFY(checkPayments);
        QCOMPARE(checkPayments->text(), QStringLiteral("Check Payments"));
        QTest::mouseClick(checkPayments, Qt::LeftButton);
        QCOMPARE(charge.flow.state().navigation.stack().back().kind, Kind::transactions);
        QVERIFY(!charge.flow.state().paymentAmountInput.isValid);

        charge.flow.send(Actions::PaymentAmountInput{amount("10.00")});
        charge.flow.send(Actions::StartTransaction{});
        QCOMPARE(charge.flow.state().navigation.stack().back().kind, Kind::manualCardEntry);
        QCOMPARE(charge.payments(), 1);
        const QStringList leaked = watch.found();
        QVERIFY2(leaked.isEmpty(), qPrintable(leaked.join(", ")));
    }

    // The typed card is forgotten as the outcome turns out unknown, before any button is pressed:
    // its number, code, reference and session are held neither by the flow nor by a field on
    // screen, so a charge started from there asks for the card again on an empty form and sends
    // nothing. One error line names the payment by what the request carried, never the card
    // number or its code.
    void unknownOutcomeForgetsTheTypedCard_data() { paymentOfUnknownOutcomeIsNeverSentAgain_data(); }
    void unknownOutcomeForgetsTheTypedCard() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        OnScreenCharge charge;
        charge.flow.answer("POST", "transactions/direct-payment", body, status);
        QVERIFY(charge.openForm());
        const auto card = testCard();
        CardDataWatch watch(card);
        charge.type(card);
        const auto logged = Log::shared().entries().size();
        QVERIFY(charge.charge());
        QVERIFY(KeyedCharge::waitUntil([&] { return charge.flow.count<Actions::TransactionComplete>() > 0; }));
        QApplication::processEvents();
        QVERIFY(charge.shown<QPushButton>("messagePrimaryAction"));

        const auto& state = charge.flow.state();
        QVERIFY(!state.cardRef);
        QVERIFY(!state.kountSessionID);
        QVERIFY(!state.manualCardEntryDetails);
        // Under the card that says so, the form the merchant typed is emptied too.
        for (const auto* field : charge.controller->window()->findChildren<QLineEdit*>()) {
            const QString text = field->text().remove(QLatin1Char(' '));
            QVERIFY2(!text.contains(card.cardNumber.left(6)) && text != card.cardCVV, qPrintable(text));
        }

        charge.flow.send(Actions::StartTransaction{});
        QApplication::processEvents();
        QCOMPARE(charge.flow.state().navigation.stack().back().kind, Kind::manualCardEntry);
        QVERIFY(charge.form());
        QCOMPARE(charge.form()->fields(), CardFormFields{});
        QCOMPARE(charge.payments(), 1);

        QStringList named;
        for (const auto& entry : Log::shared().entries().mid(logged)) {
            if (entry.severity == Log::Severity::error && entry.line.contains(QLatin1String("REF-777")))
                named << entry.line;
        }
        QCOMPARE(named.size(), 1);
        QVERIFY2(named[0].contains(QLatin1String("amount 10.00, card VISA *4316")), qPrintable(named[0]));
        const QStringList leaked = watch.found();
        QVERIFY2(leaked.isEmpty(), qPrintable(leaked.join(", ")));
    }

    // A host whose code keeps its own field focused under the flow, taking Qt's focus back each time
    // it leaves: the merchant presses each card field through the window and types the card there,
    // and the charge goes through with each value in its own field, the name the name.
    void aKeyedChargeByPressesUnderAFightingHost() {
        OnScreenCharge charge;
        QVERIFY(charge.openForm());
        auto* hostField = new QLineEdit(charge.host.get());
        hostField->show();
        int refocused = 0;
        const auto fight = QObject::connect(qApp, &QApplication::focusChanged, hostField, [&](QWidget*, QWidget* now) {
            if (!now || now == hostField || now->window() != hostField->window() || refocused >= 500) return;
            ++refocused;
            hostField->setFocus();
        });
        hostField->setFocus();
        QApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), hostField);
        const auto card = testCard();
        CardDataWatch watch(card);
        QWindow* window = charge.host->windowHandle();
        const auto typeInto = [&](const char* name, const QString& text) {
            CardComponentField* field = charge.field(name);
            QTest::mouseClick(window, Qt::LeftButton, {}, field->mapTo(charge.host.get(), field->rect().center()));
            for (const QChar c : text) QTest::keyClick(window, c.toLatin1());
            QApplication::processEvents();
        };
        typeInto("cardholderNameField", card.cardName);
        typeInto("cardNumberField", card.cardNumber);
        typeInto("expirationField", QStringLiteral("0139"));
        typeInto("securityCodeField", card.cardCVV);
        typeInto("zipCodeField", card.cardZip);
        const bool hostHeldTheFocus = QApplication::focusWidget() == hostField;
        QObject::disconnect(fight);
        QVERIFY(hostHeldTheFocus);
        QVERIFY(refocused < 500);
        QCOMPARE(hostField->text(), QString());
        QVERIFY(charge.charge());
        QVERIFY(KeyedCharge::waitUntil([&] { return charge.flow.count<Actions::TransactionComplete>() > 0; }));
        QCOMPARE(charge.payments(), 1);
        const auto payment = ServedFlow::body(
            charge.flow.server.requestsTo(QStringLiteral("/ttp/v3/transactions/direct-payment")).last());
        QCOMPARE(payment["nameOnCard"].toString(), card.cardName);
        QCOMPARE(ServedFlow::body(charge.flow.server.requestsTo(cardRefPath).last())["CardNumber"].toString(),
                 card.cardNumber);
        const QStringList leaked = watch.found();
        QVERIFY2(leaked.isEmpty(), qPrintable(leaked.join(", ")));
    }
};

QTEST_MAIN(ManualCardFlowTest)
#include "ManualCardFlowTest.moc"
