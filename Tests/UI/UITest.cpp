#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "Harness/TestOutput.h"
#include "UI/Alert.h"
#include "UI/MessageActionView.h"
#include "UI/NavigationController.h"
#include "UI/StyleSheet.h"
#include "UI/URLOpener.h"

using namespace QM;
using namespace QM::UI;

namespace {
// Counts its appearances.
class Screen : public ViewController {
public:
    explicit Screen(const QString& title) { setTitle(title); }
    int appeared = 0;
    int disappeared = 0;

protected:
    void viewDidAppear() override { ++appeared; }
    void viewDidDisappear() override { ++disappeared; }
};

QString barTitle(NavigationController& nav) { return nav.findChild<QLabel*>("navigationTitle")->text(); }
} // namespace

class UITest : public QObject {
    Q_OBJECT
private slots:
    void navigationPushesPopsAndFollowsTheTop() {
        auto* root = new Screen("Root");
        NavigationController nav(root);
        nav.resize(390, 600);
        nav.show();
        auto* back = nav.findChild<QPushButton*>("navigationBackButton");
        QCOMPARE(barTitle(nav), QStringLiteral("Root"));
        QVERIFY(back->isHidden());
        QCOMPARE(root->appeared, 1);

        auto* detail = new Screen("Detail");
        auto* done = new QPushButton("Done");
        detail->setRightBarItems({done});
        nav.pushViewController(detail);
        QCOMPARE(barTitle(nav), QStringLiteral("Detail"));
        QVERIFY(!back->isHidden());
        QVERIFY(done->isVisible());
        QCOMPARE(root->disappeared, 1);
        QCOMPARE(detail->appeared, 1);
        detail->setTitle("Renamed");
        QCOMPARE(barTitle(nav), QStringLiteral("Renamed"));
        saveShot(&nav, "ui-navigation");

        QPointer<Screen> gone = detail;
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(nav.topViewController(), root);
        QCOMPARE(root->appeared, 2);
        QTRY_VERIFY(!gone);
        QVERIFY(!nav.popViewController()); // the root stays

        auto* a = new Screen("A");
        auto* b = new Screen("B");
        nav.setViewControllers({a, b});
        QCOMPARE(nav.viewControllers(), (QList<ViewController*>{a, b}));
        QCOMPARE(barTitle(nav), QStringLiteral("B"));
    }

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
        QCOMPARE(modal->geometry(), host.rect());
        host.resize(400, 700);
        QCOMPARE(modal->geometry(), host.rect());
        auto* second = new Screen("Second");
        host.present(second); // over what is already presented
        QCOMPARE(modal->presentedViewController(), second);
        QSignalSpy dismissed(modal, &ViewController::dismissed);
        modal->dismiss(); // dismisses what it presents first
        QCOMPARE(modal->presentedViewController(), nullptr);
        host.dismiss();
        QCOMPARE(host.presentedViewController(), nullptr);
        QCOMPARE(dismissed.count(), 1);
    }

    void alertsCallTheirHandlers() {
        QWidget parent;
        parent.show();
        QString chosen;
        QMessageBox* box = Alert::show(&parent, "Remove?", "This cannot be undone.",
                                       {{"Cancel", Alert::Role::cancel, [&] { chosen = "cancel"; }},
                                        {"Remove", Alert::Role::destructive, [&] { chosen = "remove"; }}});
        QVERIFY(box->isVisible()); // shown without waiting for an answer
        QPointer<QMessageBox> guard = box;
        for (auto* button : box->findChildren<QPushButton*>("alertAction"))
            if (button->text() == "Remove") QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(chosen, QStringLiteral("remove"));
        QTRY_VERIFY(!guard);
    }

    void urlsGoToTheHandler() {
        QList<QUrl> opened;
        URLOpener::setHandler([&](const QUrl& url) {
            opened << url;
            return true;
        });
        QVERIFY(URLOpener::open(QUrl("tel://8005550199")));
        QVERIFY(!URLOpener::open(QUrl()));
        QCOMPARE(opened, QList<QUrl>{QUrl("tel://8005550199")});
        URLOpener::setHandler({});
    }

    void styleComesFromOnePlace() {
        Style style(QColor("#123456"));
        const QString sheet = StyleSheet::make(style);
        QVERIFY(sheet.contains("#ff123456"));
        QWidget root;
        StyleSheet::apply(&root, style);
        QCOMPARE(root.palette().color(QPalette::Highlight), QColor("#123456"));
        auto* button = new QPushButton("Charge", &root);
        StyleSheet::styleActionButton(button);
        QCOMPARE(button->property("qmStyle").toString(), QStringLiteral("action"));

        bool called = false;
        MessageActionView card("Title", "Message", MessageActionView::SourceDomain::transactionDeclined,
                               MessageActionView::Action{"Retry", [&] { called = true; }});
        StyleSheet::apply(&card, style);
        card.show();
        QTest::mouseClick(card.findChild<QPushButton*>("messagePrimaryAction"), Qt::LeftButton);
        QVERIFY(called);
        QVERIFY(!card.findChild<QPushButton*>("messageCallUsAction"));
        saveShot(&card, "ui-message-card");
    }

private:
    static void saveShot(QWidget* w, const QString& name) { w->grab().save(QDir(Test::outputDirectory()).filePath(name + ".png")); }
};

QTEST_MAIN(UITest)
#include "UITest.moc"
