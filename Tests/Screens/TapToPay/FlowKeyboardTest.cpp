#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QJsonArray>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <QtTest>

#include "Architecture/ServedFlowFixture.h"
#include "Harness/EventTimeout.h"
#include "HostMainWindow.h"
#include "Harness/PrereleaseBuild.h"
#include "Harness/ScreenShots.h"
#include "Processors/Device/DeviceStatus.h"
#include "Screens/Charge/PaymentAmountControl.h"
#include "Screens/ManualCardEntry/CardScannerScreen.h"
#include "Screens/ManualCardEntry/ManualCardEntryScreen.h"
#include "Screens/Common/LoadableAlertButton.h"
#include "Screens/TapToPay/OnboardingEducationScreen.h"
#include "Screens/TapToPay/TapToPayFlowController.h"
#include "SupportScreens/Article/ArticleScreen.h"
#include "SupportScreens/Diagnostics/ShareSheet.h"
#include "SupportScreens/Loading/LoadingScreenView.h"
#include "SupportScreens/Video/VideoPlayerScreen.h"
#include "UI/Alert.h"
#include "UI/FileDialog.h"
#include "UI/NavigationController.h"
#include "UI/URLOpener.h"
#include "UI/ButtonStyle.h"
#include "Screens/Transactions/TransactionsScreen.h"
#include "Screens/Transactions/TransactionListModel.h"
#include "Screens/Transactions/TransactionSummaryScreen.h"

using namespace QM;
using namespace QM::DomainTest;
using Screens::TapToPayFlowController;
using Reply = Test::TestServer::Reply;

using Backend::merchant;
using ScreensTest::HostMainWindow;

// Waits for an event within what is left of the row's bound, then checks it. (QTRY_ waits twice as
// long again after a failure, and a failed row then took minutes.)
#define WAIT_VERIFY(expr)                                                                                              \
    do {                                                                                                               \
        (void)QTest::qWaitFor([&] { return bool(expr); }, rowTimeLeft());                                              \
        QVERIFY(expr);                                                                                                 \
    } while (false)
#define WAIT_COMPARE(actual, expected)                                                                                 \
    do {                                                                                                               \
        (void)QTest::qWaitFor([&] { return (actual) == (expected); }, rowTimeLeft());                                  \
        QCOMPARE(actual, expected);                                                                                    \
    } while (false)

namespace {

// Every wait of a row is within one event time-out from the row's start, so a failed row ends at
// its own bound and the rows after it run. A row stuck in a loop that never returns to the event
// loop is ended by the test's watchdog (its CMake registration), named.
QDeadlineTimer rowBound;
int rowTimeLeft() { return int(qMax<qint64>(rowBound.remainingTime(), 0)); }

const QString kPayment = QStringLiteral("/ttp/v3/transactions/") + Backend::transactionUuid();

QJsonObject payment(const QString& status) {
    auto t = Backend::transaction(QStringLiteral("12.60"));
    t.insert("status", status);
    return t;
}

// A payment of its own, taken at `created`.
QJsonObject payment(const QString& uuid, const QString& created, const QString& amount) {
    auto t = Backend::transaction(amount);
    t.insert("uuid", uuid);
    t.insert("created", created);
    return t;
}

// What the event loop does before a person's next key: posted work and deletions run.
void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A key as a person types it: it goes to the control that has the focus, else to the active window.
QWidget* keyTarget() {
    return QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
}
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(keyTarget(), key, modifiers);
    settle();
}
void type(const QString& text) {
    QTest::keyClicks(keyTarget(), text);
    settle();
}

// The Tap to Pay flow over the local backend, presented as the kit presents it: over a host's
// window that has a control of its own, a drop-down that the flow's keys must never reach.
// The two keys that go back: Escape and Alt+Left, as `key` and `modifiers`.
void addBackKeyRows() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier);
}

// The keys a host's window commonly binds itself, each to an action of its own.
QList<QKeySequence> hostBoundKeys() {
    return {QKeySequence(Qt::Key_Escape),
            QKeySequence(Qt::Key_Return),
            QKeySequence(Qt::ALT | Qt::Key_Left),
            QKeySequence(Qt::Key_Tab),
            QKeySequence(Qt::SHIFT | Qt::Key_Backtab),
            QKeySequence(Qt::Key_Space),
            QKeySequence(Qt::CTRL | Qt::Key_Q),
            QKeySequence(Qt::Key_S),
            QKeySequence(Qt::Key_Delete)};
}

// A host's window with controls of its own, a drop-down and a button, and an action of its own
// on each key it commonly binds (or on `keys`), for the window or the whole application; its
// drop-down has the keys before the kit comes.
struct HostWindow {
    HostMainWindow window;
    QComboBox* hostMenu = nullptr;
    QPushButton* hostButton = nullptr;
    // The host's own actions that ran, by their key.
    QStringList hostActionsRun;

    void showHostWindow(Qt::ShortcutContext context = Qt::WindowShortcut,
                        const QList<QKeySequence>& keys = hostBoundKeys()) {
        auto* central = new QWidget(&window);
        auto* column = new QVBoxLayout(central);
        hostMenu = new QComboBox(central);
        hostMenu->setObjectName("hostMenu");
        hostMenu->addItems({"Host item", "Other item"});
        column->addWidget(hostMenu);
        hostButton = new QPushButton("stop()", central);
        hostButton->setObjectName("hostButton");
        column->addWidget(hostButton);
        column->addStretch(1);
        window.setCentralWidget(central);
        for (const QKeySequence& key : keys) {
            auto* action = new QAction(key.toString(), &window);
            action->setShortcut(key);
            action->setShortcutContext(context);
            QObject::connect(action, &QAction::triggered, &window, [this, key] { hostActionsRun << key.toString(); });
            window.addAction(action);
        }
        window.resize(390, 844);
        window.show();
        QApplication::setActiveWindow(&window);
        hostMenu->setFocus();
    }
    bool hostMenuOpen() const { return hostMenu->view()->isVisible(); }
};

// The served flow outlives the host's window, and the flow in it.
struct Served {
    ServedFlow served;
};

struct HostedFlow : Served, HostWindow {
    TapToPayFlowController* flow = nullptr;

    explicit HostedFlow(bool admin) {
        // The machine's own network does not decide whether the flow may charge.
        DeviceStatus::shared();
        QCoreApplication::processEvents();
        DeviceStatus::shared().reachabilityChanged(DeviceStatus::Connection::wifi);
        QVERIFY(served.reachPresale(merchant(admin)));
        showHostWindow();
        auto* root = new UI::ViewController(&window); // what the kit attaches to a host's window
        root->hide();
        Configuration configuration;
        configuration.mode = Mode::prerelease(Mode::PrereleaseEnvironment::staging);
        configuration.shouldConfirmClose = true;
        flow = new TapToPayFlowController(served.store, configuration);
        UI::StyleSheet::apply(flow);
        root->present(flow);
        QCoreApplication::processEvents();
    }

    bool waitUntil(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, rowTimeLeft()); }
    QWidget* focused() const { return QApplication::focusWidget(); }
    // Whether the keys are with the kit: in the flow or in what it presents, never the host's.
    bool kitHasTheKeys() const {
        settle();
        QWidget* f = focused();
        if (!f) return false;
        for (auto* sheet : flow->presentedOver())
            if (sheet->isAncestorOf(f)) return true;
        return flow->isAncestorOf(f);
    }
    QMessageBox* alert() const { return window.findChild<QMessageBox*>("alert"); }
    Screens::PaymentAmountControl* amount() const { return flow->findChild<Screens::PaymentAmountControl*>(); }
    QString typedAmount() const { return served.state().paymentAmountInput.formatted; }
    QStringList shown() const {
        QStringList out;
        for (const auto& c : flow->currentConfigurations()) out << c.description();
        return out;
    }
    // Presses Tab until the named control has the keys, at most ten times.
    bool tabTo(const QString& name) {
        for (int i = 0; i < 10 && (!focused() || focused()->objectName() != name); ++i) press(Qt::Key_Tab);
        return focused() && focused()->objectName() == name;
    }

    // Types $12 and opens the card form by the keys; gives the form, or null when it never came.
    Screens::ManualCardEntryScreen* openTheCardForm() {
        type("12");
        if (!tabTo("manualCardEntryButton")) return nullptr;
        press(Qt::Key_Return);
        if (!waitUntil([&] { return shown().last() == "manualCardEntry"; })) return nullptr;
        settle();
        return flow->findChild<Screens::ManualCardEntryScreen*>();
    }

    // Charges $10 by the keys against a backend that settles the sale and sends its receipts
    // (once `receiptHold` is released, if given), and gives the postsale sheet, or null when it never came.
    UI::ViewController* chargeToTheSheet(std::shared_ptr<Test::TestServer::Hold> receiptHold = nullptr) {
        served.answer("POST", "transactions", Backend::envelope(Backend::created()));
        served.answer("PUT", "transactions/" + Backend::transactionUuid(), Backend::envelope(payment("Settled")));
        served.server.route("POST", kPayment + "/receipt", [receiptHold](const Test::TestServer::Request&) {
            auto t = payment("Settled");
            t.insert("receiptsSent",
                     QJsonArray{QJsonObject{{"recipient", "payer@example.com"}, {"receiptType", "Email"}}});
            Reply reply(200, Backend::envelope(t));
            reply.hold = receiptHold;
            return reply;
        });
        type("10");
        press(Qt::Key_Return);
        waitUntil([&] { return flow->presentedViewController() != nullptr; });
        return flow->presentedViewController();
    }
};

// A screen of the kit with its fewest stops, as the flow shows it over a host's window (see
// HostWindow): the flow's top screen, or a sheet or an alert over its top screen. The flow's top
// screen under a sheet has one button of its own.
struct HostedScreen : HostWindow {
    Test::TestServer content; // the support content the screens read
    UI::NavigationController* flow = nullptr;
    QWidget* top = nullptr;       // the screen, sheet or alert the keys stay in
    QPushButton* under = nullptr; // the flow's button under a sheet or an alert
    QStringList outsideTheFlow;   // each control outside the flow that got the keys
    QMetaObject::Connection watch;

    explicit HostedScreen(const QString& screen) {
        content.route("GET", "/articles/plain.md", [](const Test::TestServer::Request&) {
            Test::TestServer::Reply reply(200, "# Take your first payment\n\nHold the card near the top of the phone.");
            reply.contentType = "text/markdown";
            return reply;
        });
        showHostWindow();
        auto* root = new UI::ViewController(&window);
        root->hide();
        const auto clock = std::make_shared<TestClock>();
        UI::ViewController* first = nullptr;
        if (screen == "loading screen" || screen == "loading failure") {
            auto* loading = new SupportScreens::LoadingScreenView([] { return std::nullopt; }, clock);
            SupportScreens::LoadingScreenContent shown;
            shown.kind = SupportScreens::LoadingScreenContent::Kind::loading;
            shown.title = "Getting ready";
            shown.isFailure = screen == "loading failure";
            loading->display(shown);
            first = loading;
        } else if (screen == "education screen") {
            first = new Screens::OnboardingEducationScreen(Screens::OnboardingEducationScreen::Kind::cardPay);
        } else {
            first = new UI::ViewController;
            under = new QPushButton("Under", first);
            under->setObjectName("underButton");
            (new QVBoxLayout(first))->addWidget(under);
        }
        flow = new UI::NavigationController(first);
        flow->setDismissesOnEscape(false); // a flow closes through its own Close
        UI::StyleSheet::apply(flow);
        root->present(flow);
        top = flow;
        settle();
        SupportContent::Article article;
        article.id = "plain";
        article.title = "Take your first payment";
        article.kind = SupportContent::Article::Kind::markdown;
        article.url = SupportContent::RelativeURL{content.url("/articles/plain.md")};
        article.posterURL = SupportContent::RelativeURL{content.url("/posters/none.png")};
        if (screen == "article without links" || screen == "article that cannot be shown") {
            if (screen != "article without links") article.url = SupportContent::RelativeURL{content.url("/none.md")};
            auto* sheet = new SupportScreens::ArticleScreen({}, article, clock);
            QSignalSpy loaded(sheet, &SupportScreens::ArticleScreen::markdownLoaded);
            first->present(sheet);
            top = sheet;
            auto* loading = sheet->findChild<QWidget*>("articleLoading");
            WAIT_VERIFY(!loading->isVisible());
            QCOMPARE(loaded.count(), screen == "article without links" ? 1 : 0);
        }
        if (screen == "video that cannot be played") {
            auto* sheet = new SupportScreens::VideoPlayerScreen("v1", nullptr, clock, {});
            first->present(sheet);
            top = sheet;
        }
        if (screen == "alert with one button") {
            QVERIFY(UI::Alert::show(first, "Couldn't scan the card", "Try again.", {}));
            top = window.findChild<QMessageBox*>("alert");
        }
        settle();
        watch = QObject::connect(qApp, &QApplication::focusChanged, &window, [this](QWidget*, QWidget* now) {
            if (now && !inTheFlow(now)) outsideTheFlow << now->objectName() + ' ' + now->metaObject()->className();
        });
    }
    ~HostedScreen() { QObject::disconnect(watch); }

    bool inTheFlow(QWidget* widget) const {
        if (flow->isAncestorOf(widget)) return true;
        for (auto* sheet : flow->presentedOver())
            if (sheet->isAncestorOf(widget)) return true;
        return false;
    }
};

// The keys a host binds for the whole application that a file dialog's popups and fields act on,
// and an Alt+letter that none of its labels or buttons takes.
QList<QKeySequence> hostApplicationKeys() {
    return {QKeySequence(Qt::Key_Return),
            QKeySequence(Qt::Key_Enter),
            QKeySequence(Qt::Key_Escape),
            QKeySequence(Qt::Key_Tab),
            QKeySequence(Qt::SHIFT | Qt::Key_Backtab),
            QKeySequence(Qt::Key_Space),
            QKeySequence(Qt::ALT | Qt::Key_Left),
            QKeySequence(Qt::CTRL | Qt::Key_S),
            QKeySequence(Qt::CTRL | Qt::Key_Q),
            QKeySequence(Qt::ALT | Qt::Key_X)};
}

// A file dialog with a popup of its own open, or none: its path completer (the name typed is
// "card-", in a folder with two pictures of cards) or its list of places to look in.
struct FileDialogUnderTest {
    QPointer<QFileDialog> dialog;
    QLineEdit* name = nullptr;
    QComboBox* lookIn = nullptr;
    QStringList chosen; // the names of the files the dialog gave

    // Opens `popup` in `opened`, showing `folder`.
    void open(QFileDialog* opened, const QString& folder, const QString& popup) {
        dialog = opened;
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                         [this](const QString& file) { chosen << QFileInfo(file).fileName(); });
        WAIT_VERIFY(dialog->isVisible());
        dialog->setDirectory(folder);
        name = dialog->findChild<QLineEdit*>("fileNameEdit");
        lookIn = dialog->findChild<QComboBox*>("lookInCombo");
        QVERIFY(name && name->completer() && lookIn);
        WAIT_COMPARE(QApplication::focusWidget(), name);
        // The completer offers what the folder holds once it has been read.
        auto* files = dialog->findChild<QListView*>("listView");
        QVERIFY(files);
        WAIT_COMPARE(files->model()->rowCount(files->rootIndex()), 2);
        name->clear();
        if (popup == "completer") {
            QTest::keyClicks(name, "card-");
            WAIT_VERIFY(name->completer()->popup()->isVisible());
        }
        if (popup == "look-in list") {
            lookIn->showPopup();
            WAIT_VERIFY(lookIn->view()->isVisible());
        }
        settle();
        QCOMPARE(QApplication::activePopupWidget() != nullptr, popup != "none");
    }

    // A key as the window system hands it over: to the open popup's window, else to the dialog's.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QWidget* popup = QApplication::activePopupWidget();
        QTest::keyClick((popup ? popup : dialog.data())->windowHandle(), key, modifiers);
        settle();
    }

    // What the merchant sees of the dialog: closed with the files it gave, or its popup, the name
    // typed, the folder and where the keys are.
    QString state() const {
        if (!dialog || !dialog->isVisible()) return "closed, chose " + chosen.join(", ");
        QWidget* popup = QApplication::activePopupWidget();
        const QString open = !popup                                ? "no popup"
                             : popup == name->completer()->popup() ? "completer"
                             : popup == lookIn->view()->window()   ? "look-in list"
                                                                   : "another popup";
        QWidget* focus = QApplication::focusWidget();
        const QString keys = !focus ? "nowhere"
                             : !dialog->isAncestorOf(focus)
                                 ? "outside the dialog"
                                 : focus->objectName() + ' ' + focus->metaObject()->className();
        return QStringList{open, name->text(), lookIn->currentText(), keys}.join(" | ");
    }
};

// A file dialog of the kit as the merchant opens it from the screen that offers it (the card
// scanner's picture of a card, the share sheet's place to save a log), in a flow over a host's
// window or in a window of its own beside it; the host binds `hostApplicationKeys` for the
// whole application.
struct HostedFileDialog : HostWindow {
    UI::NavigationController* flow = nullptr;
    UI::ViewController* root = nullptr; // what presents the flow over the host's window
    QPointer<UI::ViewController> screen;
    std::unique_ptr<QWidget> ownWindow;
    FileDialogUnderTest file;

    HostedFileDialog(const QString& offeredBy, bool inItsOwnWindow, const QString& folder, const QString& popup) {
        showHostWindow(Qt::ApplicationShortcut, hostApplicationKeys());
        auto* first = new UI::ViewController;
        flow = new UI::NavigationController(first);
        UI::StyleSheet::apply(flow);
        if (inItsOwnWindow) {
            ownWindow.reset(flow);
            flow->resize(390, 844);
            flow->show();
            QApplication::setActiveWindow(flow);
        } else {
            root = new UI::ViewController(&window); // what the kit attaches to a host's window
            root->hide();
            root->present(flow);
        }
        settle();
        if (offeredBy == "card scanner")
            screen = new Screens::CardScannerScreen(std::make_shared<TestClock>(), CameraTextScanner::shared(),
                                                    [](const ScannedCard&) {});
        else
            screen = new SupportScreens::DiagnosticsAndLogs::ShareSheet(
                SupportScreens::DiagnosticsAndLogs::LogInput::string("A line of the log."));
        first->present(screen);
        settle();
        auto* choose =
            screen->findChild<QPushButton*>(offeredBy == "card scanner" ? "chooseImageButton" : "browseButton");
        QVERIFY(choose);
        QTest::mouseClick(choose, Qt::LeftButton);
        auto* dialog = screen->findChild<QFileDialog*>();
        QVERIFY(dialog);
        file.open(dialog, folder, popup);
    }
    ~HostedFileDialog() {
        if (file.dialog) delete file.dialog.data();
    }
};

// The alerts on the host's window, oldest first, and the one whose control has the keys.
QList<QMessageBox*> alertsShown(QWidget* window) {
    QList<QMessageBox*> out;
    for (auto* scrim : window->findChildren<QWidget*>("alertScrim"))
        if (scrim->isVisible())
            if (auto* box = scrim->findChild<QMessageBox*>("alert")) out << box;
    return out;
}
QString alertWithTheKeys() {
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto* box = qobject_cast<QMessageBox*>(w)) return box->text();
    return {};
}

// Notes each message box and menu that shows while it lives, and ends it from the next posted
// event: a box or menu run with exec() ends inside its own loop (so the test goes on rather than
// waiting on it), and says so.
class BoxAndMenuGuard : public QObject {
public:
    QStringList shown;

    BoxAndMenuGuard() { qApp->installEventFilter(this); }
    ~BoxAndMenuGuard() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || (!qobject_cast<QMessageBox*>(watched) && !qobject_cast<QMenu*>(watched)))
            return false;
        QPointer<QWidget> widget = static_cast<QWidget*>(watched);
        const int level = QThread::currentThread()->loopLevel();
        QMetaObject::invokeMethod(
            this,
            [this, widget, level] {
                if (!widget) return;
                auto* box = qobject_cast<QMessageBox*>(widget.data());
                shown << (box ? "message box \"" + box->text() + '"' : QString("menu")) +
                             (QThread::currentThread()->loopLevel() > level ? " in a loop of its own" : "");
                if (box) box->reject();
                else widget->close();
            },
            Qt::QueuedConnection);
        return false;
    }
};

} // namespace

// The flow's screens driven from the keyboard alone, as a person at a desktop drives them.
class FlowKeyboardTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Test::detectPrereleaseBuild(); // support content may come from the tests' plain-http servers
        // The support centre reads its content from a closed local port, never the built-in host.
        Setting::setOverride(QStringLiteral("support_content_base_url"),
                             QStringLiteral("https://127.0.0.1:%1/").arg(Test::TestServer::closedPort()));
        // The card form offers its scanner.
        Setting::setOverride(QStringLiteral("camera_usage_description"), QStringLiteral("Scans the payer's card."));
    }
    void init() { rowBound = QDeadlineTimer(Test::eventTimeoutMs); }

    // Escape, Return and Alt+Left are the kit's while its flow has the keys, and Tab and Space its
    // focused control's: a host's window that binds each to an action of its own never runs one
    // under the flow, and the kit does with the key what it does under any host.
    void hostShortcutsNeverRunUnderTheFlow_data() {
        QTest::addColumn<QString>("place");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QStringList>("screens"); // the flow's screens after the key
        QTest::addColumn<bool>("sheet");          // whether the postsale sheet is still up
        QTest::addColumn<QString>("keysOn");      // the control with the keys after it
        const int none = int(Qt::NoModifier);
        const int alt = int(Qt::AltModifier);
        const int escape = int(Qt::Key_Escape);
        const int enter = int(Qt::Key_Return);
        const int left = int(Qt::Key_Left);
        const QStringList presale{"presale"};
        const QStringList charging{"presale", "tapToPay"};
        const QString amount = "paymentAmountControl";
        // The tipping alert: Escape is its Close, Return its View in Settings; Alt+Left leaves it up.
        QTest::newRow("tips alert, Escape") << "tips alert" << escape << none << presale << false << amount;
        QTest::newRow("tips alert, Return")
            << "tips alert" << enter << none << QStringList{"presale", "settings"} << false << "enableTipsSwitch";
        QTest::newRow("tips alert, Alt+Left") << "tips alert" << left << alt << presale << false << "alertAction";
        // The refund question over Payment Details: its Cancel has the keys; Alt+Left never goes
        // back under it.
        const QStringList details{"presale", "transactions", "transactionDetails"};
        QTest::newRow("refund question, Escape")
            << "refund question" << escape << none << details << false << "refundPaymentButton";
        QTest::newRow("refund question, Return")
            << "refund question" << enter << none << details << false << "refundPaymentButton";
        QTest::newRow("refund question, Alt+Left")
            << "refund question" << left << alt << details << false << "alertAction";
        // The charge screen with $10 typed: Return charges, the back keys do nothing.
        QTest::newRow("charge screen, Escape") << "charge screen" << escape << none << presale << false << amount;
        QTest::newRow("charge screen, Return")
            << "charge screen" << enter << none << charging << false << "screen.tapToPay";
        QTest::newRow("charge screen, Alt+Left") << "charge screen" << left << alt << presale << false << amount;
        // Tab and Space go to the focused control first: Tab moves on within the flow, and Space
        // presses the focused button.
        QTest::newRow("charge screen, Tab")
            << "charge screen" << int(Qt::Key_Tab) << none << presale << false << "salesTaxToggle";
        QTest::newRow("charge screen, Shift+Tab") << "charge screen" << int(Qt::Key_Backtab) << int(Qt::ShiftModifier)
                                                  << presale << false << "transactionsButton";
        QTest::newRow("card button, Space")
            << "card button" << int(Qt::Key_Space) << none << QStringList{"presale", "manualCardEntry"} << false
            << "cardholderNameField";
        // While the receipt is sending the sheet stays, whatever the key.
        for (const auto& [name, k, m] :
             {std::tuple{"Escape", escape, none}, {"Return", enter, none}, {"Alt+Left", left, alt}})
            QTest::addRow("sending, %s", name) << "sending" << k << m << charging << true << "seeDetailsButton";
        // The postsale sheet: Escape and Alt+Left are Done, Return presses See details.
        QTest::newRow("postsale sheet, Escape") << "postsale sheet" << escape << none << presale << false << amount;
        QTest::newRow("postsale sheet, Return")
            << "postsale sheet" << enter << none << charging << true << "seeDetailsButton";
        QTest::newRow("postsale sheet, Alt+Left") << "postsale sheet" << left << alt << presale << false << amount;
        // The card form: the back keys go back; Return on an incomplete form moves to the next field.
        QTest::newRow("card form, Escape") << "card form" << escape << none << presale << false << amount;
        QTest::newRow("card form, Return")
            << "card form" << enter << none << QStringList{"presale", "manualCardEntry"} << false << "cardNumberField";
        QTest::newRow("card form, Alt+Left") << "card form" << left << alt << presale << false << amount;
        // The payments list: Return opens the current payment.
        QTest::newRow("payments list, Escape") << "payments list" << escape << none << presale << false << amount;
        QTest::newRow("payments list, Return")
            << "payments list" << enter << none << QStringList{"presale", "transactions", "transactionDetails"} << false
            << "emailOrPhoneField";
        QTest::newRow("payments list, Alt+Left") << "payments list" << left << alt << presale << false << amount;
        // The support centre: Return stays in its search.
        QTest::newRow("support, Escape") << "support" << escape << none << presale << false << amount;
        QTest::newRow("support, Return") << "support" << enter << none << QStringList{"presale", "support"} << false
                                         << "searchField";
        QTest::newRow("support, Alt+Left") << "support" << left << alt << presale << false << amount;
        // Space goes to the focused control whatever it is, never to a host's shortcut: the amount
        // takes no space, a screen without stops does nothing, and a row or a link takes it as
        // its Return.
        const int space = int(Qt::Key_Space);
        QTest::newRow("empty amount, Space") << "empty amount" << space << none << presale << false << amount;
        QTest::newRow("charge screen, Space") << "charge screen" << space << none << presale << false << amount;
        QTest::newRow("education screen, Space")
            << "education screen" << space << none << QStringList{"cardEducation"} << false << "screen.cardEducation";
        QTest::newRow("payments list, Space")
            << "payments list" << space << none << QStringList{"presale", "transactions", "transactionDetails"} << false
            << "emailOrPhoneField";
        QTest::newRow("article link, Space") << "article link" << space << none << presale << false << "markdownView";
        // Nor does any other key a host may bind: a letter, Delete, a Ctrl combination.
        QTest::newRow("charge screen, Ctrl+Q")
            << "charge screen" << int(Qt::Key_Q) << int(Qt::ControlModifier) << presale << false << amount;
        QTest::newRow("education screen, S") << "education screen" << int(Qt::Key_S) << none
                                             << QStringList{"cardEducation"} << false << "screen.cardEducation";
        QTest::newRow("education screen, Delete") << "education screen" << int(Qt::Key_Delete) << none
                                                  << QStringList{"cardEducation"} << false << "screen.cardEducation";
    }
    void hostShortcutsNeverRunUnderTheFlow() {
        QFETCH(QString, place);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QStringList, screens);
        QFETCH(bool, sheet);
        QFETCH(QString, keysOn);
        HostedFlow hosted(place == "tips alert");
        auto& served = hosted.served;
        QList<QUrl> opened;
        UI::URLOpener::setHandler([&](const QUrl& url) {
            opened << url;
            return true;
        });
        const auto noHandler = qScopeGuard([] { UI::URLOpener::setHandler({}); });
        if (place == "tips alert") QVERIFY(hosted.alert() && hosted.alert()->isAncestorOf(hosted.focused()));
        if (place == "charge screen") type("10");
        if (place == "card button") {
            type("12");
            QVERIFY(hosted.tabTo("manualCardEntryButton"));
        }
        if (place == "refund question") {
            served.send(Actions::SelectTransaction{transactionOf(payment("Refundable"))});
            QVERIFY(hosted.waitUntil([&] { return hosted.shown().last() == "transactionDetails"; }));
            QVERIFY(hosted.tabTo("refundPaymentButton"));
            press(Qt::Key_Return);
            QVERIFY(hosted.alert() && hosted.alert()->isAncestorOf(hosted.focused()));
        }
        if (place == "sending") {
            // The receipt's answer does not come while the test runs.
            QVERIFY(hosted.chargeToTheSheet(std::make_shared<Test::TestServer::Hold>()));
            QVERIFY(hosted.tabTo("emailOrPhoneField"));
            type("payer@example.com");
            press(Qt::Key_Return);
            QVERIFY(hosted.waitUntil([&] { return served.server.requestsTo(kPayment + "/receipt").size() == 1; }));
        }
        if (place == "postsale sheet") QVERIFY(hosted.chargeToTheSheet());
        if (place == "card form") QVERIFY(hosted.openTheCardForm());
        if (place == "payments list") {
            served.answer("GET", "transactions", Backend::envelope(QJsonArray{payment("Refundable")}));
            served.send(Actions::ShowTransactions{});
            QVERIFY(hosted.waitUntil([&] {
                settle();
                return qobject_cast<QListView*>(hosted.focused()) != nullptr;
            }));
        }
        if (place == "support") {
            served.send(Actions::ShowSupport{});
            QVERIFY(hosted.waitUntil([&] { return hosted.shown().last() == "support"; }));
        }
        if (place == "education screen") {
            served.send(Actions::CardEducation{});
            QVERIFY(hosted.waitUntil([&] { return hosted.shown().last() == "cardEducation"; }));
        }
        if (place == "article link") {
            served.server.route("GET", "/content/linked.md", [](const Test::TestServer::Request&) {
                Test::TestServer::Reply reply(200, "# Refunds\n\nRead [the guide](https://example.com/guide).");
                reply.contentType = "text/markdown";
                return reply;
            });
            SupportContent::Article linked;
            linked.id = "linked";
            linked.title = "Refunds";
            linked.kind = SupportContent::Article::Kind::markdown;
            linked.url = SupportContent::RelativeURL{served.server.url("/content/linked.md")};
            linked.posterURL = SupportContent::RelativeURL{served.server.url("/content/none.png")};
            auto* article = new SupportScreens::ArticleScreen({}, linked, served.clock);
            QSignalSpy loaded(article, &SupportScreens::ArticleScreen::markdownLoaded);
            hosted.flow->topViewController()->present(article);
            QVERIFY(hosted.waitUntil([&] { return loaded.count() == 1; }));
            QVERIFY(hosted.tabTo("markdownView"));
        }
        settle();
        QVERIFY(hosted.kitHasTheKeys());
        QCOMPARE(hosted.hostActionsRun, QStringList{});

        press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(hosted.hostActionsRun, QStringList{});
        const auto keysAreOn = [&] { return hosted.focused() ? hosted.focused()->objectName() : QString(); };
        hosted.waitUntil([&] {
            settle();
            return hosted.shown() == screens && (hosted.flow->presentedViewController() != nullptr) == sheet &&
                   keysAreOn() == keysOn;
        });
        QCOMPARE(hosted.shown(), screens);
        QCOMPARE(hosted.flow->presentedViewController() != nullptr, sheet);
        QCOMPARE(keysAreOn(), keysOn);
        QCOMPARE(alertsShown(&hosted.window).size(), keysOn == "alertAction" ? 1 : 0);
        if (place == "sending") QCOMPARE(served.server.requestsTo(kPayment + "/receipt").size(), 1);
        if (place == "charge screen" || place == "empty amount")
            QCOMPARE(hosted.typedAmount(), place == "charge screen" ? QStringLiteral("$10") : QStringLiteral("$0"));
        QCOMPARE(opened, place == "article link" ? QList<QUrl>{QUrl("https://example.com/guide")} : QList<QUrl>{});
        QCOMPARE(hosted.window.keysReached, QStringList{});
        if (place == "postsale sheet" && sheet)
            QVERIFY(hosted.flow->presentedViewController()
                        ->findChild<Screens::TransactionSummaryScreen*>()
                        ->isViewingDetails());
        QVERIFY(!hosted.hostMenuOpen());
    }

    // Tab and Shift+Tab go round the stops of the flow's top screen, sheet or alert however few it
    // has, even one or none: never out to the host's window, whose controls would then take Space
    // and Return unseen. The flow's Escape and Return still work after them.
    void tabStaysWithinTheTopScreen_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("stop");    // the one stop, or none
        QTest::addColumn<bool>("escapeGoes"); // whether Escape takes the sheet or alert away
        QTest::newRow("article without links") << "article without links"
                                               << "closeButton" << true;
        QTest::newRow("article that cannot be shown") << "article that cannot be shown"
                                                      << "closeButton" << true;
        QTest::newRow("video that cannot be played") << "video that cannot be played"
                                                     << "closeButton" << true;
        QTest::newRow("alert with one button") << "alert with one button"
                                               << "alertAction" << true;
        QTest::newRow("message card with one button") << "loading failure"
                                                      << "messageCallUsAction" << false;
        QTest::newRow("loading screen") << "loading screen"
                                        << "" << false;
        QTest::newRow("education screen") << "education screen"
                                          << "" << false;
    }
    void tabStaysWithinTheTopScreen() {
        QFETCH(QString, screen);
        QFETCH(QString, stop);
        QFETCH(bool, escapeGoes);
        HostedScreen hosted(screen);
        QVERIFY(hosted.top);
        QList<QUrl> opened;
        UI::URLOpener::setHandler([&](const QUrl& url) {
            opened << url;
            return true;
        });
        const auto noHandler = qScopeGuard([] { UI::URLOpener::setHandler({}); });
        const auto keysOn = [] {
            QWidget* focused = QApplication::focusWidget();
            return focused && qobject_cast<QAbstractButton*>(focused) ? focused->objectName() : QString();
        };
        QVERIFY(hosted.top->isAncestorOf(QApplication::focusWidget()));
        // Not even for a moment do the keys go elsewhere, behind an alert or a sheet.
        // The watch goes with the row, however the row ends: a failed check leaves no watch behind.
        QStringList elsewhere;
        auto watch = std::make_unique<QObject>();
        QObject::connect(qApp, &QApplication::focusChanged, watch.get(), [&](QWidget*, QWidget* now) {
            if (now && !hosted.top->isAncestorOf(now)) elsewhere << now->objectName();
        });
        for (int i = 0; i < 8; ++i) {
            press(i < 4 ? Qt::Key_Tab : Qt::Key_Backtab, i < 4 ? Qt::NoModifier : Qt::ShiftModifier);
            QVERIFY2(hosted.top->isAncestorOf(QApplication::focusWidget()), qPrintable(QString::number(i)));
            QCOMPARE(keysOn(), stop);
        }
        watch.reset();
        QCOMPARE(elsewhere, QStringList{});
        QCOMPARE(hosted.outsideTheFlow, QStringList{});
        QVERIFY(!hosted.hostMenuOpen());

        // Escape takes the sheet or alert away, and the flow's button under it has the keys; the
        // flow itself stays. Return then presses the button with the keys.
        QSignalSpy hostPressed(hosted.hostButton, &QPushButton::clicked);
        press(Qt::Key_Escape);
        if (escapeGoes) {
            WAIT_VERIFY(hosted.flow->presentedOver().isEmpty() && alertsShown(&hosted.window).isEmpty());
            QCOMPARE(QApplication::focusWidget(), hosted.under);
        }
        QVERIFY(hosted.flow->isVisible());
        if (auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget())) {
            QSignalSpy pressed(button, &QAbstractButton::clicked);
            press(Qt::Key_Return);
            QCOMPARE(pressed.count(), 1);
        } else {
            press(Qt::Key_Return);
        }
        QCOMPARE(hostPressed.count(), 0);
        QCOMPARE(hosted.hostActionsRun, QStringList{});
        QCOMPARE(hosted.outsideTheFlow, QStringList{});
        QCOMPARE(hosted.window.keysReached, QStringList{});
        QCOMPARE(opened.size(), stop == "messageCallUsAction" ? 1 : 0); // the card's Call us
    }

    // The tipping alert over the charge screen takes every key: what is typed changes nothing
    // behind it, and no charge starts under it; Escape or its Close answers it, and the keys go
    // back to the amount.
    void tipsAlertHoldsTheKeys_data() {
        QTest::addColumn<QList<int>>("answer");
        QTest::addColumn<bool>("sentBehind"); // straight to the amount, rather than where the keys are
        QTest::newRow("Escape") << QList<int>{Qt::Key_Escape} << false;
        QTest::newRow("Tab to Close, Return") << QList<int>{Qt::Key_Tab, Qt::Key_Return} << false;
        QTest::newRow("Escape sent to the amount") << QList<int>{Qt::Key_Escape} << true;
    }
    void tipsAlertHoldsTheKeys() {
        QFETCH(QList<int>, answer);
        QFETCH(bool, sentBehind);
        HostedFlow hosted(true);
        QMessageBox* alert = hosted.alert();
        QVERIFY(alert && alert->isVisible());
        QCOMPARE(alert->text(), QStringLiteral("Tipping Now Available"));
        QVERIFY(alert->isAncestorOf(hosted.focused()));

        type("5");
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        QVERIFY(alert->isAncestorOf(hosted.focused()));
        // Not even a key sent straight to the amount, nor its Enter, reaches it.
        QTest::keyClick(hosted.amount(), Qt::Key_5);
        QCOMPARE(hosted.typedAmount(), QStringLiteral("$0"));
        QCOMPARE(hosted.served.count<Actions::StartTransaction>(), 0);

        for (int key : answer) {
            if (sentBehind) QTest::keyClick(hosted.amount(), Qt::Key(key));
            else press(Qt::Key(key));
        }
        QCOMPARE(hosted.hostActionsRun, QStringList{});
        WAIT_VERIFY(!hosted.window.findChild<QWidget*>("alertScrim"));
        QCOMPARE(hosted.served.count<Actions::ShowSettings>(), 0);
        QCOMPARE(hosted.served.count<Actions::StartTransaction>(), 0);
        QCOMPARE(hosted.focused(), hosted.amount());
        type("5");
        QCOMPARE(hosted.typedAmount(), QStringLiteral("$5"));
    }

    // The alert goes with the screen that raised it: a screen that comes over the charge screen
    // shows without it, and the keys stay in the flow.
    void tipsAlertGoesWithItsScreen() {
        HostedFlow hosted(true);
        QVERIFY(hosted.alert());
        hosted.served.send(Actions::SelectTransaction{transactionOf(payment("Refundable"))});
        QVERIFY(hosted.waitUntil([&] { return hosted.shown().last() == "transactionDetails"; }));
        settle();
        for (auto* scrim : hosted.window.findChildren<QWidget*>("alertScrim")) QVERIFY(!scrim->isVisible());
        QVERIFY(hosted.kitHasTheKeys());
        Test::saveShot(hosted.flow, "keyboard-details-after-alert");
    }

    // Return presses the focused button, not the screen's own Enter: Manual Card Entry keys the
    // card in, and Escape on the card form goes back.
    void returnPressesTheFocusedButton() {
        HostedFlow hosted(false);
        type("12");
        QVERIFY(hosted.tabTo("manualCardEntryButton"));
        press(Qt::Key_Return);
        QCOMPARE(hosted.served.count<Actions::StartTransaction>(), 1);
        QCOMPARE(hosted.served.last<Actions::SetTransactionType>()->type, TransactionType::manualCardEntry);
        QVERIFY(hosted.waitUntil([&] { return hosted.shown().last() == "manualCardEntry"; }));
        press(Qt::Key_Escape);
        QVERIFY(hosted.waitUntil([&] { return hosted.shown() == QStringList{"presale"}; }));
        QVERIFY(hosted.kitHasTheKeys());
    }

    // Payment Details goes back with Escape or Alt+Left, whichever control has the keys.
    void paymentDetailsGoesBack_data() { addBackKeyRows(); }
    void paymentDetailsGoesBack() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        HostedFlow hosted(false);
        hosted.served.answer("GET", "transactions", Backend::envelope(QJsonArray{payment("Refundable")}));
        hosted.served.send(Actions::ShowTransactions{});
        hosted.served.send(Actions::SelectTransaction{transactionOf(payment("Refundable"))});
        QVERIFY(hosted.waitUntil([&] { return hosted.shown().last() == "transactionDetails"; }));
        QVERIFY(hosted.tabTo("refundPaymentButton"));
        press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(hosted.waitUntil([&] { return hosted.shown() == QStringList{"presale", "transactions"}; }));
        QVERIFY(hosted.kitHasTheKeys());
    }

    // A refund confirmed from the keyboard: the alert gives the keys back to its button, which
    // then waits for the backend disabled; the keys go on to the screen's next control, never to
    // the host, also when the button makes way for the banner.
    void loadableButtonHandsTheKeysOn() {
        HostedFlow hosted(false);
        hosted.served.server.route("PUT", kPayment + "/refund", [](const Test::TestServer::Request&) {
            return Reply(200, Backend::envelope(payment("Refunded")));
        });
        hosted.served.send(Actions::SelectTransaction{transactionOf(payment("Refundable"))});
        QVERIFY(hosted.waitUntil([&] { return hosted.shown().last() == "transactionDetails"; }));
        QVERIFY(hosted.tabTo("refundPaymentButton"));
        press(Qt::Key_Return);
        QVERIFY(hosted.alert() && hosted.alert()->isAncestorOf(hosted.focused()));
        QCOMPARE(hosted.focused()->property("text").toString(), QStringLiteral("Cancel"));
        press(Qt::Key_Tab);
        QCOMPARE(hosted.focused()->property("text").toString(), QStringLiteral("Refund Payment"));
        press(Qt::Key_Return);
        QVERIFY(hosted.waitUntil([&] { return hosted.served.server.requestsTo(kPayment + "/refund").size() == 1; }));
        QVERIFY(hosted.kitHasTheKeys());
        // The backend's answer comes over the loopback: wait for it rather than for one turn, then
        // let the button's last second pass on the test clock.
        auto* summary = hosted.flow->findChild<Screens::TransactionSummaryScreen*>();
        QVERIFY(hosted.waitUntil([&] {
            settle();
            return !summary->updateButton() ||
                   summary->updateButton()->currentPhase() == Screens::LoadableButton::Phase::loaded;
        }));
        hosted.served.clock->advance(std::chrono::milliseconds(1000));
        QVERIFY(hosted.waitUntil([&] {
            settle();
            return !summary->updateButton();
        }));
        QVERIFY(hosted.kitHasTheKeys());
        // The keys moved on to a control the merchant sees and can press, not a scroll area.
        QWidget* next = hosted.focused();
        QVERIFY2(!qobject_cast<QAbstractScrollArea*>(next), qPrintable(next->objectName()));
        QVERIFY(next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus));
        press(Qt::Key_Tab);
        press(Qt::Key_Space);
        QVERIFY(hosted.kitHasTheKeys());
        QVERIFY(!hosted.hostMenuOpen());
    }

    // The charge's road to the receipt: Return charges, the receipt is typed and sent from the
    // keyboard, and once "Done" takes the input's place the keys are still the sheet's: Tab and
    // Space never reach the host's drop-down. Escape is Done and the amount has the keys again.
    void postsaleKeepsTheKeysInTheFlow() {
        HostedFlow hosted(false);
        auto& served = hosted.served;
        UI::ViewController* sheet = hosted.chargeToTheSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->objectName(), QStringLiteral("postsaleSheet"));
        QVERIFY(hosted.kitHasTheKeys());

        QVERIFY(hosted.tabTo("emailOrPhoneField"));
        type("payer@example.com");
        press(Qt::Key_Return);
        QVERIFY(hosted.kitHasTheKeys());
        QVERIFY(hosted.waitUntil([&] {
            const auto& postsale = served.state().postsaleState;
            return postsale && postsale->details && postsale->details->receipt.hasSentTransactionReceipt;
        }));
        served.clock->advance(std::chrono::milliseconds(2000));
        auto* done = sheet->findChild<QPushButton*>("receiptDoneButton");
        QVERIFY(hosted.waitUntil([&] { return done->isVisible(); }));
        QVERIFY(hosted.kitHasTheKeys());
        for (int i = 0; i < 8; ++i) {
            press(Qt::Key_Tab);
            QVERIFY(sheet->isAncestorOf(hosted.focused()));
        }
        QVERIFY(hosted.tabTo("seeDetailsButton"));
        press(Qt::Key_Space);
        QVERIFY(sheet->findChild<Screens::TransactionSummaryScreen*>()->isViewingDetails());
        QVERIFY(!hosted.hostMenuOpen());

        // Escape is Done: the sheet goes and the charge screen is empty, with the keys.
        press(Qt::Key_Escape);
        QVERIFY(served.last<Actions::Postsale>() ==
                Actions::Postsale{Postsale::Actions::TransactionDetails{TransactionDetails::Actions::Done{}}});
        QVERIFY(hosted.waitUntil([&] { return !hosted.flow->presentedViewController(); }));
        QVERIFY(hosted.waitUntil([&] { return hosted.shown() == QStringList{"presale"}; }));
        QCOMPARE(hosted.focused(), hosted.amount());
        type("7");
        QCOMPARE(hosted.typedAmount(), QStringLiteral("$7"));
    }
    // Alerts stack: the newest takes the keys, answering it gives them to the one below, and
    // nothing behind either gets a key. The administrator taps Close while the login is on its
    // way, then the login lands and the one-time tipping alert comes over the question.
    void tipsAlertOverTheCloseQuestion_data() {
        QTest::addColumn<bool>("closeAtTheEnd");
        QTest::newRow("Cancel") << false;
        QTest::newRow("OK") << true;
    }
    void tipsAlertOverTheCloseQuestion() {
        QFETCH(bool, closeAtTheEnd);
        ServedFlow served;
        DeviceStatus::shared().reachabilityChanged(DeviceStatus::Connection::wifi);
        QWidget window;
        window.resize(390, 844);
        window.show();
        QApplication::setActiveWindow(&window);
        auto* root = new UI::ViewController(&window);
        root->hide();
        Configuration configuration;
        configuration.mode = Mode::prerelease(Mode::PrereleaseEnvironment::staging);
        configuration.shouldConfirmClose = true;
        auto* flow = new TapToPayFlowController(served.store, configuration);
        UI::StyleSheet::apply(flow);
        root->present(flow);
        settle();
        auto* close = flow->findChild<QPushButton*>("closeButton");
        QVERIFY(close && close->isVisible());
        close->setFocus();
        press(Qt::Key_Space);
        QCOMPARE(alertWithTheKeys(), QStringLiteral("Close Tap to Pay?"));

        served.answerLogin(Backend::login(merchant(true), Backend::settings(false, true, QStringLiteral("8.25"))));
        served.send(Actions::Start{});
        QVERIFY(served.waitUntil([&] { return alertsShown(&window).size() == 2; }));
        settle();
        QCOMPARE(alertsShown(&window).last()->text(), QStringLiteral("Tipping Now Available"));
        QCOMPARE(alertWithTheKeys(), QStringLiteral("Tipping Now Available"));
        // Tab stays in the newest; nothing typed reaches the question or the amount.
        for (int i = 0; i < 4; ++i) {
            press(Qt::Key_Tab);
            QCOMPARE(alertWithTheKeys(), QStringLiteral("Tipping Now Available"));
        }
        type("5");
        QCOMPARE(served.state().paymentAmountInput.formatted, QStringLiteral("$0"));

        press(Qt::Key_Escape); // the tipping alert's Close
        QCOMPARE(alertsShown(&window).size(), 1);
        QCOMPARE(alertWithTheKeys(), QStringLiteral("Close Tap to Pay?"));
        QCOMPARE(served.count<Actions::ShowSettings>(), 0);
        QCOMPARE(served.count<Actions::CloseTapToPay>(), 0);

        if (closeAtTheEnd) {
            QCOMPARE(QApplication::focusWidget()->property("text").toString(), QStringLiteral("OK"));
            press(Qt::Key_Return);
            QCOMPARE(served.count<Actions::CloseTapToPay>(), 1);
        } else {
            press(Qt::Key_Escape);
            QCOMPARE(served.count<Actions::CloseTapToPay>(), 0);
            QCOMPARE(QApplication::focusWidget(), flow->findChild<Screens::PaymentAmountControl*>());
        }
        QVERIFY(alertsShown(&window).isEmpty());
    }

    // "Couldn't scan the card" arriving while the close question is up comes over it and takes
    // the keys, then gives them back to the question; once the flow is closing no alert comes.
    void scanAlertOverTheCloseQuestion() {
        HostedFlow hosted(false);
        auto* form = hosted.openTheCardForm();
        QVERIFY(form);

        hosted.flow->closeTapToPay();
        QCOMPARE(alertWithTheKeys(), QStringLiteral("Close Tap to Pay?"));
        // The host's code puts the keys on its own control just as the scan ends: answering the
        // scan's alert still gives them to the question, which waits for its answer.
        hosted.hostMenu->setFocus();
        form->handleScan(ScannedCard{});
        settle();
        QCOMPARE(alertsShown(&hosted.window).size(), 2);
        QCOMPARE(alertWithTheKeys(), QStringLiteral("Couldn't scan the card"));
        press(Qt::Key_Tab);
        QCOMPARE(alertWithTheKeys(), QStringLiteral("Couldn't scan the card"));
        press(Qt::Key_Return); // its OK
        QCOMPARE(alertWithTheKeys(), QStringLiteral("Close Tap to Pay?"));
        press(Qt::Key_Escape); // Cancel
        QVERIFY(alertsShown(&hosted.window).isEmpty());
        QVERIFY(form->isAncestorOf(hosted.focused()));

        // OK on the question: the flow is closing, and a late scan asks nothing more.
        hosted.flow->closeTapToPay();
        QCOMPARE(hosted.focused()->property("text").toString(), QStringLiteral("OK"));
        press(Qt::Key_Return);
        QCOMPARE(hosted.served.count<Actions::CloseTapToPay>(), 1);
        form->handleScan(ScannedCard{});
        settle();
        QVERIFY(alertsShown(&hosted.window).isEmpty());
        QVERIFY(!hosted.hostMenuOpen());
    }

    // "Couldn't scan the card" comes as the scanner closes: answered, it gives the keys to the
    // form's first field, never to the bar's Back: what is typed next lands in the name, and
    // Return stays on the form.
    void scanFailureGivesTheFormTheKeys() {
        HostedFlow hosted(false);
        auto* form = hosted.openTheCardForm();
        QVERIFY(form);
        QVERIFY(hosted.tabTo("scanCardButton"));
        press(Qt::Key_Space);
        QVERIFY(form->cardScanner() && form->cardScanner()->isAncestorOf(hosted.focused()));
        form->handleScan(ScannedCard{}); // what the scanner hands over when it read nothing
        settle();
        QCOMPARE(alertWithTheKeys(), QStringLiteral("Couldn't scan the card"));
        press(Qt::Key_Return); // its OK
        QVERIFY(alertsShown(&hosted.window).isEmpty());
        QVERIFY(hosted.focused());
        QCOMPARE(hosted.focused()->objectName(), QStringLiteral("cardholderNameField"));
        type("Sam");
        press(Qt::Key_Return);
        QCOMPARE(hosted.shown().last(), QStringLiteral("manualCardEntry"));
        QCOMPARE(form->fields().cardName, QStringLiteral("Sam"));
        QCOMPARE(hosted.focused()->objectName(), QStringLiteral("cardNumberField"));
    }

    // Escape closes what sits on top and nothing more: on the first screen of the flow it does
    // nothing, however often it is pressed, also after it closed the postsale sheet.
    void escapeNeverClosesTheFlow_data() {
        QTest::addColumn<bool>("afterASale");
        QTest::newRow("charge screen") << false;
        QTest::newRow("after the postsale sheet") << true;
    }
    void escapeNeverClosesTheFlow() {
        QFETCH(bool, afterASale);
        HostedFlow hosted(false);
        if (afterASale) {
            QVERIFY(hosted.chargeToTheSheet());
            press(Qt::Key_Escape);
            QVERIFY(hosted.waitUntil([&] { return !hosted.flow->presentedViewController(); }));
        }
        for (int i = 0; i < 3; ++i) {
            press(Qt::Key_Escape);
            press(Qt::Key_Left, Qt::AltModifier);
        }
        QVERIFY(alertsShown(&hosted.window).isEmpty());
        QCOMPARE(hosted.served.count<Actions::CloseTapToPay>(), 0);
        QCOMPARE(hosted.shown(), QStringList{"presale"});
        QCOMPARE(hosted.focused(), hosted.amount());
    }

    // While the receipt is on its way the sheet stays: Escape and Alt+Left do nothing. Once it
    // is sent they close it, as its close button does.
    void postsaleSheetStaysWhileTheReceiptSends_data() { addBackKeyRows(); }
    void postsaleSheetStaysWhileTheReceiptSends() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        HostedFlow hosted(false);
        auto& served = hosted.served;
        // The receipt is answered only once the keys below have come while the send is pending.
        const auto answered = std::make_shared<Test::TestServer::Hold>();
        QVERIFY(hosted.chargeToTheSheet(answered));
        QVERIFY(hosted.tabTo("emailOrPhoneField"));
        type("payer@example.com");
        press(Qt::Key_Return);
        QVERIFY(hosted.waitUntil([&] { return served.server.requestsTo(kPayment + "/receipt").size() == 1; }));
        const auto sending = [&] {
            const auto& postsale = served.state().postsaleState;
            return postsale && postsale->details &&
                   postsale->details->receipt.inputVisibility ==
                       Receipt::InputVisibility::visible(Receipt::InputVisibility::VisibleState::loading);
        };
        QVERIFY(sending());
        press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(sending());
        QVERIFY(hosted.flow->presentedViewController());
        QVERIFY(!served.last<Actions::Postsale>() ||
                !(*served.last<Actions::Postsale>() ==
                  Actions::Postsale{Postsale::Actions::TransactionDetails{TransactionDetails::Actions::Done{}}}));
        QVERIFY(hosted.kitHasTheKeys());

        answered->release();
        QVERIFY(hosted.waitUntil([&] { return !sending(); }));
        press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(served.last<Actions::Postsale>() ==
                Actions::Postsale{Postsale::Actions::TransactionDetails{TransactionDetails::Actions::Done{}}});
        QVERIFY(hosted.waitUntil([&] { return !hosted.flow->presentedViewController(); }));
        QCOMPARE(served.count<Actions::CloseTapToPay>(), 0);
    }

    // Every stop of the sheet and of Payment Details shows the kit's ring: "See details" draws
    // one, and no scroll area is a stop. After a receipt is sent the keys are on Done, so Return
    // ends the sheet.
    void postsaleStopsAndDoneAfterAReceipt() {
        HostedFlow hosted(false);
        auto& served = hosted.served;
        UI::ViewController* sheet = hosted.chargeToTheSheet();
        QVERIFY(sheet);
        for (int i = 0; i < 10; ++i) {
            press(Qt::Key_Tab);
            QVERIFY(sheet->isAncestorOf(hosted.focused()));
            QVERIFY2(!qobject_cast<QAbstractScrollArea*>(hosted.focused()), qPrintable(hosted.focused()->objectName()));
        }
        auto* seeDetails = sheet->findChild<QPushButton*>("seeDetailsButton");
        QVERIFY(hosted.tabTo("emailOrPhoneField"));
        const QImage plain = seeDetails->grab().toImage();
        QVERIFY(hosted.tabTo("seeDetailsButton"));
        const QImage ringed = seeDetails->grab().toImage();
        QCOMPARE(ringed.size(), plain.size()); // the ring takes no room of its own
        QVERIFY(ringed != plain);
        Test::saveShot(sheet, "keyboard-postsale-see-details-focused");

        QVERIFY(hosted.tabTo("emailOrPhoneField"));
        type("payer@example.com");
        press(Qt::Key_Return);
        QVERIFY(hosted.waitUntil([&] {
            const auto& postsale = served.state().postsaleState;
            return postsale && postsale->details && postsale->details->receipt.hasSentTransactionReceipt;
        }));
        served.clock->advance(std::chrono::milliseconds(2000));
        auto* done = sheet->findChild<QPushButton*>("receiptDoneButton");
        QVERIFY(hosted.waitUntil([&] { return done->isVisible(); }));
        settle();
        QCOMPARE(hosted.focused(), done);
        Test::saveShot(sheet, "keyboard-postsale-done-focused");
        press(Qt::Key_Return);
        QVERIFY(served.last<Actions::Postsale>() ==
                Actions::Postsale{Postsale::Actions::TransactionDetails{TransactionDetails::Actions::Done{}}});
        QVERIFY(hosted.waitUntil([&] { return !hosted.flow->presentedViewController(); }));

        // Payment Details: no scroll area among its stops either.
        hosted.served.send(Actions::SelectTransaction{transactionOf(payment("Refundable"))});
        QVERIFY(hosted.waitUntil([&] { return hosted.shown().last() == "transactionDetails"; }));
        settle();
        for (int i = 0; i < 8; ++i) {
            press(Qt::Key_Tab);
            QVERIFY(hosted.kitHasTheKeys());
            QVERIFY2(!qobject_cast<QAbstractScrollArea*>(hosted.focused()), qPrintable(hosted.focused()->objectName()));
        }
    }

    // The card form takes the keys as it opens, as the amount does: what is typed goes into the
    // name, and each Tab moves one field on, so a card typed in order lands field by field. So it
    // is when the flow moves on to the form while the keys are on a control of the host's own.
    void cardFormTakesTheKeysAsItOpens_data() {
        QTest::addColumn<bool>("keysOnTheHost"); // whether the host's control has the keys as it opens
        QTest::newRow("opened by the keys") << false;
        QTest::newRow("opened while the host's control has the keys") << true;
    }
    void cardFormTakesTheKeysAsItOpens() {
        QFETCH(bool, keysOnTheHost);
        HostedFlow hosted(false);
        Screens::ManualCardEntryScreen* form = nullptr;
        if (!keysOnTheHost) {
            form = hosted.openTheCardForm();
        } else {
            type("12");
            hosted.hostMenu->setFocus(); // the host's code takes the keys
            // What the Manual Card Entry button sends.
            hosted.served.send(Actions::SetTransactionType{TransactionType::manualCardEntry});
            hosted.served.send(Actions::StartTransaction{});
            QVERIFY(hosted.waitUntil([&] { return hosted.shown().last() == "manualCardEntry"; }));
            settle();
            form = hosted.flow->findChild<Screens::ManualCardEntryScreen*>();
        }
        QVERIFY(form);
        QVERIFY(hosted.focused());
        QCOMPARE(hosted.focused()->objectName(), QStringLiteral("cardholderNameField"));
        type("Sam");
        press(Qt::Key_Tab);
        type("4242424242424242");
        press(Qt::Key_Tab);
        type("12"); // the "/" follows a complete month
        type("30");
        press(Qt::Key_Tab);
        type("123");
        press(Qt::Key_Tab);
        type("12345");
        QCOMPARE(form->fields(), (CardFormFields{"Sam", "4242424242424242", "12/30", "123", "12345"}));
        QVERIFY(form->validationErrors().isEmpty());
    }

    // The payments list from the keyboard: it opens with the first payment current and ringed;
    // Up and Down move the current row over the days' titles, Return opens that payment, and back
    // from it the keys are on the same row.
    void paymentsListIsUsedByKeys() {
        HostedFlow hosted(false);
        const QString first = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728951A");
        const QString second = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728951B");
        const QString third = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728951C");
        hosted.served.answer("GET", "transactions",
                             Backend::envelope(QJsonArray{payment(first, "2026-01-02T15:00:00.000Z", "11.00"),
                                                          payment(second, "2026-01-02T14:00:00.000Z", "12.00"),
                                                          payment(third, "2026-01-01T15:00:00.000Z", "13.00")}));
        hosted.served.send(Actions::ShowTransactions{});
        Screens::TransactionsScreen* screen = nullptr;
        QVERIFY(hosted.waitUntil([&] {
            settle();
            screen = hosted.flow->findChild<Screens::TransactionsScreen*>();
            return screen && screen->content() == Screens::TransactionsScreen::Content::list;
        }));
        QListView* rows = screen->list();
        const auto current = [&] {
            const Transaction* t = screen->model()->transactionAt(rows->currentIndex().row());
            return t ? t->formattedAmount : QString();
        };
        QCOMPARE(hosted.focused(), rows);
        QCOMPARE(current(), QStringLiteral("$11.00"));

        // The current row shows the kit's ring, and no other row does.
        const QImage shot = Test::saveShot(hosted.flow, "keyboard-payments-list");
        const QColor ring = UI::StyleSheet::ringColor(UI::ButtonStyle::primary(Style::defaultStyle()));
        const auto ringIn = [&](int row) {
            const QRect area(
                rows->viewport()->mapTo(hosted.flow, rows->visualRect(screen->model()->index(row)).topLeft()),
                rows->visualRect(screen->model()->index(row)).size());
            int count = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (Test::sameColor(shot.pixelColor(QPoint(x, y) * shot.devicePixelRatio()), ring, 12)) ++count;
            return count;
        };
        QVERIFY2(ringIn(1) > 200, qPrintable(QString::number(ringIn(1))));
        QCOMPARE(ringIn(2), 0);

        press(Qt::Key_Down);
        QCOMPARE(current(), QStringLiteral("$12.00"));
        press(Qt::Key_Down); // over the older day's title
        QCOMPARE(current(), QStringLiteral("$13.00"));
        press(Qt::Key_Down);
        QCOMPARE(current(), QStringLiteral("$13.00"));
        press(Qt::Key_Up);
        QCOMPARE(current(), QStringLiteral("$12.00"));

        press(Qt::Key_Return);
        QVERIFY(hosted.waitUntil([&] { return hosted.shown().last() == "transactionDetails"; }));
        QCOMPARE(hosted.served.last<Actions::SelectTransaction>()->transaction.id(), QUuid(second));
        press(Qt::Key_Escape);
        QVERIFY(hosted.waitUntil([&] { return hosted.shown() == QStringList{"presale", "transactions"}; }));
        settle();
        QCOMPARE(hosted.focused(), rows);
        QCOMPARE(current(), QStringLiteral("$12.00"));
    }

    // A flow the host shows in its own window keeps the keys as a presented one does: a key no
    // control of it took reaches none of the host's widgets, nor its shortcuts.
    void aFlowTheHostShowsKeepsItsKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("S") << int(Qt::Key_S) << int(Qt::NoModifier);
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
        QTest::newRow("Delete") << int(Qt::Key_Delete) << int(Qt::NoModifier);
        QTest::newRow("F2") << int(Qt::Key_F2) << int(Qt::NoModifier);
        QTest::newRow("Ctrl+Q") << int(Qt::Key_Q) << int(Qt::ControlModifier);
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
    }
    void aFlowTheHostShowsKeepsItsKeys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        HostWindow host;
        host.showHostWindow();
        auto* screen = new Screens::OnboardingEducationScreen(Screens::OnboardingEducationScreen::Kind::cardPay);
        auto* flow = new UI::NavigationController(screen);
        UI::StyleSheet::apply(flow);
        host.window.centralWidget()->layout()->addWidget(flow); // beside the host's own controls
        settle();
        screen->setFocus();
        press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(QApplication::focusWidget(), screen);
        QCOMPARE(host.hostActionsRun, QStringList{});
        QCOMPARE(host.window.keysReached, QStringList{});
        QVERIFY(!host.hostMenuOpen());
    }

    // The kit's file dialogs are the flow's, across their windows, and so are their popups: with the
    // path completer or the list of places open, or none, no host's shortcut for the whole
    // application runs on a key typed in them, and the key does what it does in a file dialog of
    // no flow under no host's shortcut (Escape closes the popup, Return takes the completion, Tab
    // and Space act on the list).
    void hostShortcutsNeverRunInTheKitsFileDialogs_data() {
        QTest::addColumn<QString>("offeredBy");
        QTest::addColumn<bool>("inItsOwnWindow");
        QTest::addColumn<QString>("popup");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        for (const char* offeredBy : {"card scanner", "share sheet"})
            for (const bool own : {false, true})
                for (const char* popup : {"completer", "look-in list", "none"})
                    for (const QKeySequence& typed : hostApplicationKeys()) {
                        const QKeyCombination key = typed[0];
                        QTest::addRow("%s, %s, %s, %s", offeredBy, own ? "own window" : "over the host", popup,
                                      qPrintable(typed.toString()))
                            << offeredBy << own << popup << int(key.key()) << int(key.keyboardModifiers());
                    }
    }
    void hostShortcutsNeverRunInTheKitsFileDialogs() {
        QFETCH(QString, offeredBy);
        QFETCH(bool, inItsOwnWindow);
        QFETCH(QString, popup);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QTemporaryDir folder;
        for (const char* picture : {"card-one.png", "card-two.png"}) {
            QFile made(folder.filePath(picture));
            QVERIFY(made.open(QIODevice::WriteOnly));
        }
        // What the key does in a plain file dialog of the same kind, with no host's shortcut about.
        QString plainDoes;
        {
            QWidget plainWindow;
            plainWindow.resize(390, 844);
            plainWindow.show();
            QApplication::setActiveWindow(&plainWindow);
            const bool opens = offeredBy == "card scanner";
            auto* plain = new UI::FileDialog(opens ? UI::FileDialog::Purpose::open : UI::FileDialog::Purpose::save,
                                             &plainWindow, {}, {}, opens ? "Images (*.png *.jpg *.jpeg *.bmp)" : "");
            plain->setAttribute(Qt::WA_DeleteOnClose);
            plain->open();
            FileDialogUnderTest file;
            file.open(plain, folder.path(), popup);
            if (QTest::currentTestFailed()) return;
            if (popup == "completer" && (key == Qt::Key_Return || key == Qt::Key_Enter)) file.press(Qt::Key_Down, {});
            file.press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            plainDoes = file.state();
        }
        settle();

        HostedFileDialog hosted(offeredBy, inItsOwnWindow, folder.path(), popup);
        if (QTest::currentTestFailed()) return;
        auto& file = hosted.file;
        if (popup == "completer" && (key == Qt::Key_Return || key == Qt::Key_Enter)) file.press(Qt::Key_Down, {});
        file.press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(hosted.hostActionsRun, QStringList{});
        QCOMPARE(hosted.window.keysReached, QStringList{});
        QCOMPARE(file.state(), plainDoes);
        // The merchant's Escape closes the popup and leaves the dialog; Return takes the completion,
        // and the dialog the file.
        const QString after = file.state();
        if (popup != "none" && key == Qt::Key_Escape) QVERIFY2(after.startsWith("no popup | "), qPrintable(after));
        if (popup == "completer" && (key == Qt::Key_Return || key == Qt::Key_Enter))
            // Which picture the completion offers first is Qt's (the plain dialog above pins it).
            QVERIFY2(after.startsWith("closed, chose card-"), qPrintable(after));
        // Closed, it leaves the keys with the screen that opened it, once its window is active again.
        if (after.startsWith("closed")) QVERIFY(hosted.screen->isAncestorOf(hosted.screen->window()->focusWidget()));
    }

    // The kit's file dialogs open no message box or menu, whose loop of its own a host ending the
    // flow would delete the dialog under: saving over a file that is there, a typed name that is
    // not, Delete on a file and a right click on the list or the places each leave the dialog
    // taking presses, the file chosen after reaches the screen that asked, and the dialog goes
    // with the flow when the host ends it, leaving the host's window taking clicks.
    void theKitsFileDialogsOpenNoLoopOfTheirOwn_data() {
        QTest::addColumn<QString>("offeredBy");
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("chosen");
        for (const char* offeredBy : {"card scanner", "share sheet"}) {
            QTest::addRow("%s, file picked in the list", offeredBy) << offeredBy << "pick"
                                                                    << "card-one.png";
            QTest::addRow("%s, name of a file there typed", offeredBy) << offeredBy << "type"
                                                                       << "card-one.png";
            QTest::addRow("%s, name of no file typed", offeredBy) << offeredBy << "type"
                                                                  << "no-card.png";
            QTest::addRow("%s, Delete on a file", offeredBy) << offeredBy << "delete"
                                                             << "card-one.png";
            QTest::addRow("%s, right click on the list", offeredBy) << offeredBy << "list menu"
                                                                    << "card-one.png";
            QTest::addRow("%s, right click on the places", offeredBy) << offeredBy << "places menu"
                                                                      << "card-one.png";
        }
    }
    void theKitsFileDialogsOpenNoLoopOfTheirOwn() {
        QFETCH(QString, offeredBy);
        QFETCH(QString, road);
        QFETCH(QString, chosen);
        QTemporaryDir folder;
        for (const char* picture : {"card-one.png", "card-two.png"}) {
            QImage card(32, 20, QImage::Format_RGB32);
            card.fill(Qt::darkBlue);
            QVERIFY(card.save(folder.filePath(picture)));
        }
        BoxAndMenuGuard guard;
        HostedFileDialog hosted(offeredBy, false, folder.path(), "none");
        if (QTest::currentTestFailed()) return;
        auto& file = hosted.file;
        QWindow* window = file.dialog->windowHandle();
        // The files in the view the dialog shows them in (a list, or details), and the places.
        QAbstractItemView* list = file.dialog->findChild<QListView*>("listView");
        auto* details = file.dialog->findChild<QAbstractItemView*>("treeView");
        auto* places = file.dialog->findChild<QListView*>("sidebar");
        QVERIFY(list && details && places);
        if (!list->isVisible()) list = details;
        // A click as the window system hands it over, on `at` in `view`.
        const auto click = [&](QAbstractItemView* view, QPoint at, Qt::MouseButton button) {
            QTest::mouseClick(window, button, {}, view->viewport()->mapTo(file.dialog.data(), at));
            settle();
        };
        const auto pickCardOne = [&] {
            QModelIndex card;
            const QModelIndex root = list->rootIndex();
            for (int row = 0; row < list->model()->rowCount(root); ++row)
                if (list->model()->index(row, 0, root).data().toString() == "card-one.png")
                    card = list->model()->index(row, 0, root);
            QVERIFY(card.isValid());
            click(list, list->visualRect(card).center(), Qt::LeftButton);
            QCOMPARE(list->currentIndex(), card);
        };

        if (road == "pick" || road == "delete") pickCardOne();
        if (road == "type")
            for (const QChar typed : chosen) QTest::keyClick(window, typed.toLatin1());
        if (road == "delete") file.press(Qt::Key_Delete, {});
        if (road == "list menu") click(list, list->viewport()->rect().bottomRight() - QPoint(4, 4), Qt::RightButton);
        if (road == "places menu") {
            // The place is the folder shown, so that the click's going there leaves its files.
            file.dialog->setSidebarUrls({QUrl::fromLocalFile(folder.path())});
            click(places, places->visualRect(places->model()->index(0, 0)).center(), Qt::RightButton);
            WAIT_COMPARE(list->model()->rowCount(list->rootIndex()), 2);
        }
        if (QTest::currentTestFailed()) return;
        QCOMPARE(guard.shown.join("; "), QString());
        QVERIFY(QFile::exists(folder.filePath("card-one.png")));
        QVERIFY(file.dialog && file.dialog->isVisible());
        // The dialog takes the merchant's next presses: a file picked in it, and Return.
        if (road != "pick" && road != "type") pickCardOne();
        file.press(Qt::Key_Return, {});
        QCOMPARE(guard.shown.join("; "), QString());
        QCOMPARE(file.state(), "closed, chose " + chosen);
        if (offeredBy == "share sheet") {
            QCOMPARE(hosted.screen->findChild<QLineEdit*>("savePath")->text(), folder.filePath(chosen));
        } else if (chosen == "no-card.png") {
            // A name of no file reads as no picture: nothing to show or scan.
            QVERIFY(hosted.screen->findChild<QLabel*>("cameraPreview")->pixmap().isNull());
        }

        // The host ends the flow: the dialog goes with it, and the host's window takes a click.
        hosted.root->dismiss();
        WAIT_VERIFY(!hosted.screen && !file.dialog);
        QSignalSpy clicked(hosted.hostButton, &QPushButton::clicked);
        QTest::mouseClick(hosted.window.windowHandle(), Qt::LeftButton, {},
                          hosted.hostButton->mapTo(&hosted.window, hosted.hostButton->rect().center()));
        WAIT_COMPARE(clicked.count(), 1);
    }

    // ...and acts on the keys the host binds as a presented flow does: its focused control and its
    // own shortcuts take them, neither the host's action nor lost on the way.
    void aFlowTheHostShowsActsOnTheKeysTheHostBinds_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("keysOn");  // the control that has the keys before the key
        QTest::addColumn<QString>("pressed"); // the button the key presses, if any
        QTest::addColumn<QString>("keysAfter");
        QTest::addColumn<int>("screens"); // how many screens the flow shows after the key
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << "first"
                               << "first"
                               << "first" << 1;
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << "second"
                                << "second"
                                << "second" << 1;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier) << "first"
                             << ""
                             << "second" << 1;
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "second"
                                   << ""
                                   << "first" << 1;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << "third"
                                << ""
                                << "" << 1;
        QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier) << "third"
                                  << ""
                                  << "" << 1;
    }
    void aFlowTheHostShowsActsOnTheKeysTheHostBinds() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, keysOn);
        QFETCH(QString, pressed);
        QFETCH(QString, keysAfter);
        QFETCH(int, screens);
        HostWindow host;
        host.showHostWindow();
        QStringList pressedButtons;
        const auto screenWith = [&pressedButtons](const QStringList& names) {
            auto* screen = new UI::ViewController;
            auto* column = new QVBoxLayout(screen);
            for (const QString& name : names) {
                auto* button = new QPushButton(name, screen);
                button->setObjectName(name);
                QObject::connect(button, &QPushButton::clicked, screen,
                                 [&pressedButtons, name] { pressedButtons << name; });
                column->addWidget(button);
            }
            return screen;
        };
        auto* flow = new UI::NavigationController(screenWith({"first", "second"}));
        UI::StyleSheet::apply(flow);
        host.window.centralWidget()->layout()->addWidget(flow); // beside the host's own controls
        if (keysOn == "third") flow->pushViewController(screenWith({"third"}));
        settle();
        flow->findChild<QPushButton*>(keysOn)->setFocus();
        settle();
        press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(host.hostActionsRun, QStringList{});
        QCOMPARE(host.window.keysReached, QStringList{});
        QCOMPARE(pressedButtons, pressed.isEmpty() ? QStringList{} : QStringList{pressed});
        QCOMPARE(flow->viewControllers().size(), screens);
        QVERIFY(flow->isAncestorOf(QApplication::focusWidget()));
        if (!keysAfter.isEmpty()) QCOMPARE(QApplication::focusWidget()->objectName(), keysAfter);
    }

    // A sheet presented in the same turn as the focused control is disabled keeps the keys it took:
    // the flow's top screen under it takes none of them back, and the sheet's button takes the
    // merchant's Space, whether the flow is presented or shown beside the host's controls.
    void aSheetPresentedAsTheFocusedControlGoesKeepsTheKeys_data() {
        QTest::addColumn<bool>("besideTheHost");
        QTest::newRow("presented") << false;
        QTest::newRow("beside the host") << true;
    }
    void aSheetPresentedAsTheFocusedControlGoesKeepsTheKeys() {
        QFETCH(bool, besideTheHost);
        HostWindow host;
        host.showHostWindow();
        const auto screenWith = [](const QString& name) {
            auto* screen = new UI::ViewController;
            auto* button = new QPushButton(name, screen);
            button->setObjectName(name);
            (new QVBoxLayout(screen))->addWidget(button);
            return screen;
        };
        UI::ViewController* screen = screenWith("charge");
        auto* flow = new UI::NavigationController(screen);
        UI::StyleSheet::apply(flow);
        if (besideTheHost) {
            host.window.centralWidget()->layout()->addWidget(flow);
        } else {
            auto* root = new UI::ViewController(&host.window); // what the kit attaches to a host's window
            root->hide();
            root->present(flow);
        }
        settle();
        auto* charge = screen->findChild<QPushButton*>("charge");
        charge->setFocus();
        settle();
        QCOMPARE(QApplication::focusWidget(), charge);
        UI::ViewController* sheet = screenWith("answer");
        QSignalSpy answered(sheet->findChild<QPushButton*>("answer"), &QPushButton::clicked);
        charge->setEnabled(false); // waiting for the backend
        screen->present(sheet);
        settle();
        QVERIFY(sheet->isAncestorOf(QApplication::focusWidget()));
        press(Qt::Key_Space);
        QCOMPARE(answered.count(), 1);
        QCOMPARE(host.hostActionsRun, QStringList{});
        QCOMPARE(host.window.keysReached, QStringList{});
    }

    // A host's window whose focus proxy is a control of its own: a key typed in the host's control
    // beside a flow is the host's, and the app goes on.
    void aHostWindowProxyingItsFocusIntoItselfKeepsItsKeys() {
        HostWindow host;
        host.showHostWindow();
        host.window.setFocusProxy(host.hostMenu);
        auto* screen = new UI::ViewController;
        (new QVBoxLayout(screen))->addWidget(new QPushButton("first", screen));
        auto* flow = new UI::NavigationController(screen);
        UI::StyleSheet::apply(flow);
        host.window.centralWidget()->layout()->addWidget(flow);
        settle();
        host.hostMenu->setFocus();
        settle();
        press(Qt::Key_S);
        QCOMPARE(host.hostActionsRun, QStringList{"S"});
    }

    // A host's shortcut of two keys never ends in the flow, even when its first key was typed in
    // the host just before the flow came; once the flow is gone the host's shortcut runs again.
    void aHostsTwoKeyShortcutNeverEndsInTheFlow_data() {
        QTest::addColumn<bool>("begunInTheHost");
        QTest::addColumn<int>("context");        // the host's action's
        QTest::addColumn<bool>("besideTheHost"); // the flow shown by the host among its controls, not presented
        for (const bool beside : {false, true}) {
            const char* shown = beside ? ", flow beside the host" : "";
            QTest::addRow("both keys in the flow%s", shown) << false << int(Qt::WindowShortcut) << beside;
            QTest::addRow("first key in the host%s", shown) << true << int(Qt::WindowShortcut) << beside;
            QTest::addRow("first key in the host, application's%s", shown)
                << true << int(Qt::ApplicationShortcut) << beside;
        }
    }
    void aHostsTwoKeyShortcutNeverEndsInTheFlow() {
        QFETCH(bool, begunInTheHost);
        QFETCH(int, context);
        QFETCH(bool, besideTheHost);
        HostWindow host;
        host.showHostWindow();
        QStringList ran;
        auto* action = new QAction(&host.window);
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_S));
        action->setShortcutContext(Qt::ShortcutContext(context));
        QObject::connect(action, &QAction::triggered, &host.window, [&ran] { ran << "Ctrl+K, Ctrl+S"; });
        host.window.addAction(action);
        auto* windowShortcut =
            new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K, QKeyCombination(Qt::Key_D)), &host.window);
        QObject::connect(windowShortcut, &QShortcut::activated, &host.window, [&ran] { ran << "Ctrl+K, D"; });
        if (begunInTheHost) press(Qt::Key_K, Qt::ControlModifier);
        host.window.keysReached.clear(); // what the host had before the flow came
        auto* screen = new UI::ViewController;
        auto* field = new QLineEdit(screen);
        (new QVBoxLayout(screen))->addWidget(field);
        auto* flow = new UI::NavigationController(screen);
        if (besideTheHost) {
            host.window.centralWidget()->layout()->addWidget(flow);
            settle();
            field->setFocus();
        } else {
            auto* root = new UI::ViewController(&host.window); // what the kit attaches to a host's window
            root->hide();
            root->present(flow);
        }
        settle();
        QCOMPARE(QApplication::focusWidget(), field);
        if (!begunInTheHost) press(Qt::Key_K, Qt::ControlModifier);
        press(Qt::Key_S, Qt::ControlModifier);
        if (!begunInTheHost) press(Qt::Key_K, Qt::ControlModifier);
        type("d");
        QCOMPARE(ran, QStringList{});
        QCOMPARE(host.hostActionsRun, QStringList{});
        QCOMPARE(host.window.keysReached, QStringList{});
        QVERIFY(flow->isAncestorOf(QApplication::focusWidget()));

        if (besideTheHost) {
            delete flow;
            host.hostMenu->setFocus();
        } else {
            flow->dismiss();
        }
        settle();
        QCOMPARE(QApplication::focusWidget(), host.hostMenu);
        press(Qt::Key_K, Qt::ControlModifier);
        press(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(ran, QStringList{"Ctrl+K, Ctrl+S"});
    }
};

QTEST_MAIN(FlowKeyboardTest)
#include "FlowKeyboardTest.moc"
