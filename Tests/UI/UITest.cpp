/*
 * Exercises the UI kit through real widgets: a navigation stack, screens presented over a host,
 * alerts, keyboard focus, outside text that is markup, the URL handler, and button looks drawn
 * from a style sheet. Each private slot builds its own widgets and checks what shows, which widget
 * holds the focus and which handlers ran, so no widget is shared between tests. Screen counts the
 * appear and disappear calls the kit makes, and barTitle reads the title the bar really shows. The
 * only process-wide state touched, the URL handler, is cleared again in the test that sets it.
 */
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QPointer>
#include <QtTest>

#include "Harness/EventTimeout.h"
#include "Harness/ScreenShots.h"
#include "Harness/ScreenWidth.h"
#include "Harness/TestOutput.h"
#include "UI/Alert.h"
#include "UI/ButtonStyle.h"
#include "UI/ErrorText.h"
#include "UI/NavigationController.h"
#include "UI/StyleSheet.h"
#include "UI/SystemColors.h"
#include "UI/URLOpener.h"

using namespace QM;
using namespace QM::UI;
using namespace QM::UI;

// Registering ButtonStyle as a metatype is what lets buttonLooks_data use it as a column type and
// buttonLooks read it back with QFETCH.
Q_DECLARE_METATYPE(QM::UI::ButtonStyle)

namespace {
// Counts its appearances.
class Screen : public ViewController {
public:
    explicit Screen(const QString& title) { setTitle(title); }
    // Raised by viewDidAppear; the tests compare it after show, push and pop to see that the kit
    // calls the hook once per appearance.
    int appeared = 0;
    int disappeared = 0;

protected:
    void viewDidAppear() override { ++appeared; }
    void viewDidDisappear() override { ++disappeared; }
};

// Reads the navigationTitle label rather than the screen's title, so a check passes only when the
// bar really shows the text, for example after setTitle("Renamed").
QString barTitle(NavigationController& nav) { return nav.findChild<QLabel*>("navigationTitle")->text(); }
} // namespace

// QtTest runs each private slot as one test, and a slot ending in _data supplies the rows for the
// slot of the same name.
class UITest : public QObject {
    Q_OBJECT
private slots:
    // Push, pop and setViewControllers must keep the bar's title, the back button and the appear
    // counts in line with whatever screen is on top.
    void navigationPushesPopsAndFollowsTheTop() {
        auto* root = new Screen("Root");
        NavigationController nav(root);
        StyleSheet::apply(&nav); // as the kit shows it over a host's window
        nav.resize(390, 600);
        nav.show();
        // The back button is found by its object name; it stays hidden while the root is the only
        // screen, since there is nothing to go back to.
        auto* back = nav.findChild<QPushButton*>("navigationBackButton");
        QCOMPARE(barTitle(nav), QStringLiteral("Root"));
        QVERIFY(back->isHidden());
        QCOMPARE(root->appeared, 1);

        auto* detail = new Screen("Detail");
        auto* done = new QPushButton("Done");
        detail->setRightBarItems({done});
        // Pushing hides the root, which counts one disappearance, shows detail, which counts one
        // appearance, and moves detail's right bar items into the bar.
        nav.pushViewController(detail);
        QCOMPARE(barTitle(nav), QStringLiteral("Detail"));
        QVERIFY(!back->isHidden());
        QVERIFY(done->isVisible());
        QCOMPARE(root->disappeared, 1);
        QCOMPARE(detail->appeared, 1);
        detail->setTitle("Renamed");
        QCOMPARE(barTitle(nav), QStringLiteral("Renamed"));
        saveShot(&nav, "ui-navigation");
        // A bar item made without a look shows in the bar's: its text in the primary colour.
        QCOMPARE(Test::buttonsWithoutKitLook(&nav), QStringList{});
        const QImage shot = nav.grab().toImage();
        QVERIFY(Test::pixelsOf(shot, &nav, done, ButtonStyle::primary(Style::defaultStyle()), 40) > 10);

        // The QPointer becomes null once the popped screen is deleted; QTRY waits for this, so the
        // deletion may come after the click returns.
        QPointer<Screen> gone = detail;
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(nav.topViewController(), root);
        // The root counts its second appearance when the pop brings it back on top.
        QCOMPARE(root->appeared, 2);
        QTRY_VERIFY_WITH_TIMEOUT(!gone, Test::eventTimeoutMs);
        // With only the root left, popping gives nothing back and the stack keeps it.
        QVERIFY(!nav.popViewController()); // the root stays

        auto* a = new Screen("A");
        auto* b = new Screen("B");
        // Replacing the whole stack makes its last entry the top, which is why the bar then shows
        // "B".
        nav.setViewControllers({a, b});
        QCOMPARE(nav.viewControllers(), (QList<ViewController*>{a, b}));
        QCOMPARE(barTitle(nav), QStringLiteral("B"));
    }

    // Presenting and dismissing finish before the call returns, so the completion has already run
    // when present returns.
    void presentAndDismissNeverBlock() {
        Screen host("Host");
        host.resize(390, 600);
        host.show();
        auto* modal = new Screen("Modal");
        bool presented = false;
        host.present(modal, [&] { presented = true; });
        QVERIFY(presented);
        QCOMPARE(host.presentedViewController(), modal);
        QCOMPARE(modal->presentingViewController(), &host);
        // The presented screen covers the host's whole rect and follows it when the host is
        // resized, here to 400 by 700.
        QCOMPARE(modal->geometry(), host.rect());
        host.resize(400, 700);
        QCOMPARE(modal->geometry(), host.rect());
        auto* second = new Screen("Second");
        // Presenting from the host while modal is shown stacks the new screen on top of modal
        // rather than replacing it.
        host.present(second); // over what is already presented
        QCOMPARE(modal->presentedViewController(), second);
        // The spy watches modal only: dismissing second through modal must not emit it, while
        // host.dismiss then does, for a count of 1.
        QSignalSpy dismissed(modal, &ViewController::dismissed);
        modal->dismiss(); // dismisses what it presents first
        QCOMPARE(modal->presentedViewController(), nullptr);
        host.dismiss();
        QCOMPARE(host.presentedViewController(), nullptr);
        QCOMPARE(dismissed.count(), 1);
    }

    // Alert::show returns at once with the box shown; a click on an action runs that action's
    // handler and the box is deleted afterwards.
    void alertsCallTheirHandlers() {
        QWidget parent;
        parent.show();
        QString chosen;
        QMessageBox* box = Alert::show(&parent, "Remove?", "This cannot be undone.",
                                       {{"Cancel", Alert::Role::cancel, [&] { chosen = "cancel"; }},
                                        {"Remove", Alert::Role::destructive, [&] { chosen = "remove"; }}});
        QVERIFY(box->isVisible()); // shown without waiting for an answer
        QPointer<QMessageBox> guard = box;
        // Actions are QPushButtons named alertAction, matched here by their text.
        for (auto* button : box->findChildren<QPushButton*>("alertAction"))
            if (button->text() == "Remove") QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(chosen, QStringLiteral("remove"));
        QTRY_VERIFY_WITH_TIMEOUT(!guard, Test::eventTimeoutMs);
    }

    // A presented screen has the keyboard: Tab never reaches the host's controls under it,
    // Escape closes it (unless it closes through its own steps) or goes back in a stack, and
    // the host's window does not shrink below what it needs.
    void presentedScreensKeepTheKeyboard() {
        QWidget window;
        auto* stop = new QPushButton("stop()", &window);
        window.resize(390, 600);
        window.show();
        // The window is made active so that key clicks and focus changes act on it during the
        // test.
        QApplication::setActiveWindow(&window);
        stop->setFocus();
        // This hidden ViewController has the window as its parent and is only used to present
        // screens over it.
        auto* root = new ViewController(&window); // presents, as the kit's window root does
        root->hide();

        auto* sheet = new Screen("Sheet");
        auto* column = new QVBoxLayout(sheet);
        auto* first = new QPushButton("First");
        auto* second = new QPushButton("Second");
        column->addWidget(first);
        column->addWidget(second);
        // The sheet's minimum size must reach the window while the sheet is shown, and the window
        // goes back to 0 by 0 once it is dismissed.
        sheet->setMinimumSize(420, 640);
        root->present(sheet);
        QCOMPARE(QApplication::focusWidget(), first);
        QCOMPARE(window.minimumSize(), QSize(420, 640));
        QList<QWidget*> reached;
        // Three Tabs then two Shift+Backtabs, recording where each lands; the host's stop() button
        // must never be reached while the sheet is up.
        for (const auto key : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Backtab}) {
            QTest::keyClick(QApplication::focusWidget(), key,
                            key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            reached << QApplication::focusWidget();
        }
        QVERIFY(!reached.contains(stop));
        QVERIFY(reached.contains(first) && reached.contains(second));
        QSignalSpy dismissed(sheet, &ViewController::dismissed);
        // Escape closes the plain sheet, counted by its dismissed signal.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(dismissed.count(), 1);
        QCOMPARE(window.minimumSize(), QSize(0, 0));

        auto* top = new Screen("Root");
        auto* nav = new NavigationController(top);
        // With Escape dismissal turned off, Escape first pops detail off the stack; once only the
        // root is left it does nothing, and the flow stays presented.
        nav->setDismissesOnEscape(false);
        auto* detail = new Screen("Detail");
        (new QVBoxLayout(detail))->addWidget(new QPushButton("Detail action"));
        nav->pushViewController(detail);
        root->present(nav);
        QVERIFY(nav->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(nav->topViewController(), top);
        // The pop may leave no widget with focus, so the key goes to nav instead.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : nav, Qt::Key_Escape);
        QCOMPARE(root->presentedViewController(), nav); // the flow stays until its own Close
    }

    // Alerts dim the screen, stand clear of the control they are about, title in bold; Cancel
    // keeps the kit's colour and holds the focus, never the destructive choice.
    void alertsAreClearAndSafe() {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* refund = new QPushButton("Refund Payment");
        // The refund button gets a red tertiary look, so the test can see that this colour stays
        // out of the alert anchored to it.
        ButtonStyle::tertiary(SystemColors::red()).apply(refund);
        column->addStretch(1);
        column->addWidget(refund);
        column->addStretch(1);
        StyleSheet::apply(&window);
        window.resize(390, 600);
        window.show();
        QApplication::setActiveWindow(&window);
        QString chosen;
        QMessageBox* box = Alert::show(refund, "Refund Payment?", "This cannot be undone.",
                                       {{"Cancel", Alert::Role::cancel, [&] { chosen = "cancel"; }},
                                        {"Refund", Alert::Role::destructive, [&] { chosen = "refund"; }}});
        // The scrim is found by its object name under the window; the QPointer shows when it is
        // deleted after the answer.
        QPointer<QWidget> scrim = window.findChild<QWidget*>("alertScrim");
        QVERIFY(scrim && scrim->isVisible());
        QCOMPARE(scrim->geometry(), window.rect());
        QVERIFY(!refund->isAncestorOf(box)); // the button's red does not reach the alert
        // Both rects are mapped into window coordinates, so the alert must clear the button it is
        // about while still lying fully inside the window.
        const QRect about(refund->mapTo(&window, QPoint()), refund->size());
        const QRect shown(box->mapTo(&window, QPoint()), box->size());
        QVERIFY(!shown.intersects(about));
        QVERIFY(window.rect().contains(shown));
        // qt_msgbox_label is the object name of QMessageBox's main text label, which carries the
        // alert's title.
        QVERIFY(box->findChild<QLabel*>("qt_msgbox_label")->font().bold());
        QPushButton* cancel = nullptr;
        QPushButton* destructive = nullptr;
        for (auto* b : box->findChildren<QPushButton*>("alertAction"))
            (b->text() == "Cancel" ? cancel : destructive) = b;
        QCOMPARE(cancel->palette().color(QPalette::ButtonText), ButtonStyle::primary(Style::defaultStyle()));
        QCOMPARE(destructive->palette().color(QPalette::ButtonText), SystemColors::red());
        // The first focus goes to Cancel, so an Enter pressed at once cannot pick Refund.
        QCOMPARE(QApplication::focusWidget(), cancel);
        // Three Tabs over two buttons go past the end of the alert; the focus must wrap inside it
        // and never fall back to the screen.
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(box->isAncestorOf(QApplication::focusWidget()));
        }
        const QImage picture = window.grab().toImage();
        // A corner pixel far from the alert comes out darker than lightness 230 only because the
        // scrim dims it.
        QVERIFY(picture.pixelColor(4, 4).lightness() < 230); // dimmed
        saveShot(&window, "ui-alert");
        // Clicks behind the alert do not reach the screen.
        QSignalSpy pressed(refund, &QPushButton::clicked);
        // The scrim covers the window exactly, so the button's centre in window coordinates is
        // also a point on the scrim; the click must stop there.
        QTest::mouseClick(scrim, Qt::LeftButton, {}, about.center());
        QCOMPARE(pressed.count(), 0);
        // Escape answers with the cancel action, whose handler sets chosen to "cancel".
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(chosen, QStringLiteral("cancel"));
        QTRY_VERIFY_WITH_TIMEOUT(!scrim, Test::eventTimeoutMs);
    }

    // Outside words that are markup show as written in the kit's own pieces: an alert's title
    // and message, a screen's title in the navigation bar, an error line. However long they are,
    // each keeps to the narrowest window: a title too long for the bar ends in an ellipsis, an
    // alert's texts break where their lines end, and both are still read out whole.
    void outsideMarkupShowsAsWritten_data() {
        // One row for each pair of piece and outside markup, three pieces times each entry of
        // Test::outsideMarkups.
        QTest::addColumn<QString>("piece");
        QTest::addColumn<QString>("markup");
        for (const char* piece : {"alert", "navigation title", "error text"})
            for (const auto& markup : Test::outsideMarkups())
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(piece, markup.name)))
                    << QString::fromLatin1(piece) << markup.value;
    }
    void outsideMarkupShowsAsWritten() {
        QFETCH(QString, piece);
        QFETCH(QString, markup);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        StyleSheet::apply(&window);
        // The window is set to the narrowest width the tests allow, so long texts have to wrap or
        // be cut with an ellipsis.
        window.resize(Test::narrowestWidth, 600);
        QList<std::pair<QLabel*, QString>> written;
        QPointer<QMessageBox> box;
        if (piece == "alert") {
            window.show();
            // The same markup is used for both the title and the message, and the alert has no
            // actions.
            box = Alert::show(&window, markup, markup, {});
            // These two object names are QMessageBox's main text label and its informative label,
            // which hold the title and the message.
            written << std::pair(box->findChild<QLabel*>("qt_msgbox_label"), markup)
                    << std::pair(box->findChild<QLabel*>("qt_msgbox_informativelabel"), markup);
        } else if (piece == "navigation title") {
            auto* nav = new NavigationController(new Screen(markup));
            column->addWidget(nav);
            window.show();
            written << std::pair(nav->findChild<QLabel*>("navigationTitle"), markup);
        } else {
            auto* error = new ErrorText(markup);
            column->addWidget(error);
            column->addStretch(1);
            window.show();
            written << std::pair(error->findChild<QLabel*>("errorTextMessage"), markup);
        }
        // Pending layout events run first, so the widths are measured after the window has
        // settled.
        QApplication::processEvents();
        QStringList faults = Test::settledWidthFaults(&window);
        // An alert that runs out of the window's rect in window coordinates is added as a fault,
        // giving its width.
        if (box && !window.rect().contains(QRect(box->mapTo(&window, QPoint()), box->size())))
            faults << QStringLiteral("the alert is %1 px wide").arg(box->width());
        // The data tag names the shot, with commas and spaces turned into dashes: "alert, x" is
        // saved as ui-markup-alert-x.
        saveShot(&window, QStringLiteral("ui-markup-") +
                              QString::fromLatin1(QTest::currentDataTag()).replace(", ", "-").replace(' ', '-'));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
        // Only the error line is checked for cut lines; the title in the bar is allowed to end in
        // an ellipsis.
        if (piece == "error text")
            QVERIFY2(Test::cutLines(&window).isEmpty(), qPrintable(Test::cutLines(&window).join("; ")));
        const QStringList laidOut = Test::labelsShowingMarkup(&window);
        QVERIFY2(laidOut.isEmpty(), qPrintable(laidOut.join("; ")));
        for (const auto& [label, text] : written) {
            const QString fault = Test::markupFault(label, text);
            QVERIFY2(fault.isEmpty(),
                     qPrintable((label ? label->objectName() : QString()) + QStringLiteral(": ") + fault));
            // The accessible name must equal the raw text, so a screen reader reads it out whole
            // even when the bar shows it shortened.
            QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), text);
        }
    }

    // Two alerts over one screen stack: the newest holds the keys, answering it hands them to
    // the one below, then back to the screen. A screen that is closing ends its alerts with no
    // choice made and takes no new one.
    void alertsStack() {
        QWidget window;
        auto* screen = new ViewController(&window);
        auto* field = new QLineEdit(screen);
        // This field belongs to the host window, not the kit's screen, so the test can see whether
        // alerts keep the keys away from the host.
        auto* hostField = new QLineEdit(&window); // the host's own, beside the kit's screen
        auto* column = new QVBoxLayout(&window);
        column->addWidget(hostField);
        column->addWidget(screen);
        window.resize(390, 600);
        window.show();
        QApplication::setActiveWindow(&window);
        field->setFocus();
        QStringList chosen;
        QMessageBox* first = Alert::show(screen, "First", {}, {{"One", Alert::Role::cancel, [&] { chosen << "one"; }}});
        // The host's code puts the keys on its own field just as the second comes: answering the
        // second still gives them to the first, which waits for its answer.
        hostField->setFocus();
        QMessageBox* second =
            Alert::show(field, "Second", {}, {{"Two", Alert::Role::cancel, [&] { chosen << "two"; }}});
        QVERIFY(second->isAncestorOf(QApplication::focusWidget()));
        // Setting focus on a field behind the alerts still leaves the keys inside the newest
        // alert.
        field->setFocus(); // the focus set behind both goes to the newest
        QVERIFY(second->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(second->isAncestorOf(QApplication::focusWidget()));
        // A letter typed at the field while the alerts are up must not reach it, so its text stays
        // empty.
        QTest::keyClick(field, Qt::Key_A);
        QCOMPARE(field->text(), QString());
        // Escape answers the newest alert with its only action; the keys then pass to the first
        // alert, not to the host's field focused in between.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(chosen, QStringList{"two"});
        QVERIFY(first->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(chosen, (QStringList{"two", "one"}));
        // When the last alert is answered, the focus goes back to the field that held it before
        // the first alert was shown.
        QCOMPARE(QApplication::focusWidget(), field);

        QPointer<QMessageBox> left =
            Alert::show(field, "Left", {}, {{"OK", Alert::Role::cancel, [&] { chosen << "ok"; }}});
        // Ending the alerts over a screen closes them without calling any handler; flushing
        // deferred deletes makes the deletion visible at once.
        Alert::endAllOver(screen);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!left);
        // Still two answers: the ended alert's "ok" handler never ran.
        QCOMPARE(chosen.size(), 2);
        // After endAllOver the screen counts as closing, so canShow is false and show returns null
        // instead of a box.
        QVERIFY(!Alert::canShow(field));
        QVERIFY(!Alert::show(field, "Late", {}, {}));
        QVERIFY(window.findChildren<QWidget*>("alertScrim").isEmpty());
    }

    // Opening a URL goes through the installed handler, whose result is returned; an empty URL is
    // refused and never reaches the handler.
    void urlsGoToTheHandler() {
        QList<QUrl> opened;
        URLOpener::setHandler([&](const QUrl& url) {
            opened << url;
            return true;
        });
        QVERIFY(URLOpener::open(QUrl("tel://8005550199")));
        QVERIFY(!URLOpener::open(QUrl()));
        QCOMPARE(opened, QList<QUrl>{QUrl("tel://8005550199")});
        // The handler captures the local list by reference, so it is cleared before the list goes
        // out of scope.
        URLOpener::setHandler({});
    }

    // One Style feeds both the sheet text and the palette: the sheet writes the colour as
    // #AARRGGBB and the palette's Highlight gets the same colour.
    void styleComesFromOnePlace() {
        Style style(QColor("#123456"));
        const QString sheet = StyleSheet::make(style);
        QVERIFY(sheet.contains("#ff123456"));
        QWidget root;
        StyleSheet::apply(&root, style);
        QCOMPARE(root.palette().color(QPalette::Highlight), QColor("#123456"));
        auto* button = new QPushButton("Charge", &root);
        ButtonStyle::action().apply(button);
        // ButtonStyle::apply tags the button with a qmStyle property naming its look, which the
        // style sheet can select on.
        QCOMPARE(button->property("qmStyle").toString(), QStringLiteral("action"));
    }

    // Each row gives a look, its enabled and pressed state and the fill and text colours expected
    // from a style whose primary colour is #123456 and whose action colour is #aa0000.
    void buttonLooks_data() {
        QTest::addColumn<ButtonStyle>("look");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("foreground");
        const QColor primary("#123456"), action("#aa0000"), white(Qt::white), systemBackground(255, 255, 255);
        const QColor pale(0xf2, 0xf2, 0xf7), faint(60, 60, 67, 77), red(255, 59, 48);
        // Returns a copy of the colour with the given alpha, to build expected pressed and tinted
        // fills.
        auto alpha = [](QColor c, double a) {
            c.setAlphaF(float(a));
            return c;
        };
        // The host sets the action colour only; everything else falls back to the primary colour.
        QTest::newRow("action") << ButtonStyle::action() << true << false << action << white;
        // Pressing the action look keeps its colour at 0.75 alpha.
        QTest::newRow("action pressed") << ButtonStyle::action() << true << true << alpha(action, 0.75) << white;
        // A disabled action shows the pale fill and faint text even while pressed.
        QTest::newRow("action disabled, pressing changes nothing")
            << ButtonStyle::action() << false << true << pale << faint;
        QTest::newRow("tips") << ButtonStyle::tips() << true << false << action << white;
        QTest::newRow("custom tip") << ButtonStyle::customTip() << true << false << systemBackground << action;
        QTest::newRow("no tip") << ButtonStyle::noTip() << true << false << systemBackground << action;
        QTest::newRow("secondary") << ButtonStyle::secondary() << true << false << alpha(primary, 0.15) << primary;
        QTest::newRow("secondary pressed")
            << ButtonStyle::secondary() << true << true << alpha(primary, 0.3) << primary;
        QTest::newRow("secondary disabled") << ButtonStyle::secondary() << false << false << pale << faint;
        // The failure variant is pressed in this row yet keeps the 0.15 red fill, where plain
        // secondary goes to 0.3 when pressed.
        QTest::newRow("failure") << ButtonStyle::secondary(true) << true << true << alpha(red, 0.15) << red;
        QTest::newRow("failure disabled keeps its red")
            << ButtonStyle::secondary(true) << false << false << alpha(red, 0.15) << faint;
        QTest::newRow("tertiary") << ButtonStyle::tertiary() << true << false << systemBackground << primary;
        QTest::newRow("tertiary pressed")
            << ButtonStyle::tertiary() << true << true << systemBackground << alpha(primary, 0.5);
        // A disabled tertiary with no disabled colour of its own keeps its normal colour; the next
        // row shows a given disabled colour taking over.
        QTest::newRow("tertiary disabled looks idle")
            << ButtonStyle::tertiary(QColor(Qt::red)) << false << false << systemBackground << QColor(Qt::red);
        QTest::newRow("tertiary own disabled colour") << ButtonStyle::tertiary(QColor(Qt::red), QColor(Qt::gray))
                                                      << false << false << systemBackground << QColor(Qt::gray);
    }

    void buttonLooks() {
        QFETCH(ButtonStyle, look);
        QFETCH(bool, enabled);
        QFETCH(bool, pressed);
        QFETCH(QColor, background);
        QFETCH(QColor, foreground);
        Style style(QColor("#123456"));
        style.colors.actionButtonColor = QColor("#aa0000");
        // Colours are compared as #AARRGGBB names, so a difference in alpha alone fails the row;
        // only customTip may carry an outline.
        const auto a = look.appearance(style, enabled, pressed);
        QCOMPARE(a.background.name(QColor::HexArgb), background.name(QColor::HexArgb));
        QCOMPARE(a.foreground.name(QColor::HexArgb), foreground.name(QColor::HexArgb));
        QCOMPARE(a.outline.has_value(), look.kind == ButtonStyle::Kind::customTip);
    }

    // Buttons are grabbed after layout so the checks read drawn pixels rather than computed
    // colours.
    void buttonsDrawTheirLook() {
        // The sheet really reaches the pixels: a fill in the action colour, an outlined custom tip.
        Style style(QColor("#123456"));
        style.colors.actionButtonColor = QColor("#aa0000");
        QWidget root;
        StyleSheet::apply(&root, style);
        auto* layout = new QVBoxLayout(&root);
        QList<QPushButton*> buttons;
        for (const auto& look :
             {ButtonStyle::action(), ButtonStyle::secondary(), ButtonStyle::secondary(true), ButtonStyle::tertiary(),
              ButtonStyle::tips(), ButtonStyle::customTip(), ButtonStyle::noTip()}) {
            auto* button = new QPushButton(look.lookName(), &root);
            look.apply(button);
            layout->addWidget(button);
            buttons << button;
        }
        auto* tall = new QPushButton("A label\nof\nseveral\nlong\nlines", &root);
        ButtonStyle::action().apply(tall);
        layout->addWidget(tall);
        root.resize(320, 700);
        root.show();
        QApplication::processEvents();
        const QImage action = buttons[0]->grab().toImage();
        // buttons[0] is the action look, whose top middle pixel is its fill; buttons[4] is tips
        // and buttons[5] is customTip, whose top row is its outline.
        QCOMPARE(action.pixelColor(action.width() / 2, 4), QColor("#aa0000"));
        QCOMPARE(buttons[0]->height(), 50);
        QCOMPARE(buttons[4]->height(), 70);
        const QImage custom = buttons[5]->grab().toImage();
        QCOMPARE(custom.pixelColor(custom.width() / 2, 0), QColor("#aa0000"));
        // A label of five lines makes an action button taller than its usual 50 pixels.
        QVERIFY(tall->height() > 50);
        saveShot(&root, "ui-button-styles");
    }

    // A button reached with Tab shows the kit's ring around its own fill, and nothing of the
    // platform's focus frame inside it.
    void aFocusedButtonShowsOnlyTheRing() {
        Style style(QColor("#123456"));
        style.colors.actionButtonColor = QColor("#aa0000");
        QWidget root;
        StyleSheet::apply(&root, style);
        auto* layout = new QVBoxLayout(&root);
        auto* field = new QLineEdit(&root);
        auto* button = new QPushButton(&root);
        ButtonStyle::action().apply(button);
        layout->addWidget(field);
        layout->addWidget(button);
        root.resize(320, 200);
        root.show();
        QApplication::setActiveWindow(&root);
        field->setFocus();
        // Tab from the field moves the focus to the button, which is how the ring is meant to
        // appear.
        QTest::keyClick(field, Qt::Key_Tab);
        QVERIFY(button->hasFocus());
        const QImage shot = button->grab().toImage();
        saveShot(button, "ui-focused-action-button");
        // The pixel one row down from the top edge must be the ring, coloured as the primary
        // colour darkened by 170.
        QCOMPARE(shot.pixelColor(shot.width() / 2, 1).rgb(), ButtonStyle::primary(style).darker(170).rgb()); // the ring
        QStringList foreign;
        // Past a 5 pixel margin at the top and bottom and 16 at the sides, every pixel of the
        // textless button must be the action fill; at most five mismatches are reported.
        for (int y = 5; y < shot.height() - 5; ++y)
            for (int x = 16; x < shot.width() - 16; ++x)
                if (shot.pixelColor(x, y).rgb() != QColor("#aa0000").rgb())
                    foreign << QStringLiteral("%1,%2 %3").arg(x).arg(y).arg(shot.pixelColor(x, y).name());
        QVERIFY2(foreign.isEmpty(), qPrintable(foreign.mid(0, 5).join("; ")));
    }

    // A label longer than its button runs over several lines and the button grows to hold them.
    void aLongLabelGrowsItsButton() {
        // In a 200 pixel wide window the long label has to wrap while the short one keeps the
        // single line height of 50.
        QWidget root;
        auto* layout = new QVBoxLayout(&root);
        auto* shortLabel = new QPushButton("Charge $10.00");
        auto* longLabel = new QPushButton("Check card number, expiration date, security code, and ZIP code");
        for (auto* b : {shortLabel, longLabel}) {
            ButtonStyle::action().apply(b);
            layout->addWidget(b);
        }
        layout->addStretch(1);
        StyleSheet::apply(&root);
        root.resize(200, 400);
        root.show();
        QApplication::processEvents();
        QTRY_VERIFY_WITH_TIMEOUT(longLabel->height() > 50, Test::eventTimeoutMs);
        QCOMPARE(shortLabel->height(), 50);
        // The wrapped text, measured inside a 16 pixel inset on each side, must fit within the
        // grown button.
        const QRect lines = longLabel->fontMetrics().boundingRect(
            longLabel->rect().adjusted(16, 0, -16, 0), Qt::AlignCenter | Qt::TextWordWrap, longLabel->text());
        QVERIFY(longLabel->rect().contains(lines));
        // Wider, it is one line again.
        root.resize(900, 400);
        QTRY_COMPARE_WITH_TIMEOUT(longLabel->height(), 50, Test::eventTimeoutMs);
        root.resize(200, 400);
        QTRY_VERIFY_WITH_TIMEOUT(longLabel->height() > 50, Test::eventTimeoutMs);
        saveShot(&root, "ui-long-button-label");
    }

private:
    // Saves a picture of the widget as a PNG named after the shot in the test output directory.
    static void saveShot(QWidget* w, const QString& name) {
        w->grab().save(QDir(Test::outputDirectory()).filePath(name + ".png"));
    }
};

// QTEST_MAIN makes the main function that creates the application and runs each UITest slot.
QTEST_MAIN(UITest)
#include "UITest.moc"
