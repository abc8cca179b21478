#include <type_traits>

#include <QChildEvent>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

#include "Harness/EventTimeout.h"
#include "Screens/Web/ConsolePage.h"
#include "Screens/Web/PageView.h"

using namespace QM;
using QM::Screens::Web::ConsolePage;
using QM::Screens::Web::PageView;

// A view is never made without the kit's page: there is no way to hand it none.
static_assert(!std::is_constructible_v<PageView, std::nullptr_t, QWidget*>);
static_assert(!std::is_constructible_v<PageView, QWidget*>);
template <typename View>
concept takesAnotherPage = requires(View view, QWebEnginePage* page) {
    view.setPage(page);
};
static_assert(!takesAnotherPage<PageView>);

namespace {

// A window that refuses its child dialogs as the kit's view does, with no engine in the way.
class Refusing : public QWidget {
public:
    Refusing() {
        button_ = new QPushButton(QStringLiteral("Press"), this);
        button_->setGeometry(0, 0, 200, 200);
        resize(200, 200);
    }
    QPushButton* button() const { return button_; }

protected:
    void childEvent(QChildEvent* event) override {
        QWidget::childEvent(event);
        if (event->type() == QEvent::ChildPolished)
            if (auto* dialog = qobject_cast<QDialog*>(event->child())) PageView::refuseDialog(dialog);
    }

private:
    QPushButton* button_;
};

enum class Opening { open, show, exec };

} // namespace

class PageViewTest : public QObject {
    Q_OBJECT

private slots:
    // A dialog refused as it shows leaves no modal state and no window blocked: a press through
    // the window system lands on the window under it, however the dialog was opened.
    void aRefusedDialogLeavesTheWindowPressable_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Opening>("opening");
        QTest::newRow("colour, window-modal") << QStringLiteral("colour") << Opening::open;
        QTest::newRow("colour, shown") << QStringLiteral("colour") << Opening::show;
        QTest::newRow("colour, application-modal loop") << QStringLiteral("colour") << Opening::exec;
        QTest::newRow("file, window-modal") << QStringLiteral("file") << Opening::open;
        QTest::newRow("message, window-modal") << QStringLiteral("message") << Opening::open;
    }
    void aRefusedDialogLeavesTheWindowPressable() {
        QFETCH(QString, kind);
        QFETCH(Opening, opening);
        Refusing window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QDialog* dialog = nullptr;
        if (kind == "colour") dialog = new QColorDialog(Qt::red, &window);
        else if (kind == "file") dialog = new QFileDialog(&window);
        else
            dialog = new QMessageBox(QMessageBox::Question, QStringLiteral("Sure?"), QStringLiteral("Sure?"),
                                     QMessageBox::Yes | QMessageBox::No, &window);
        QPointer<QDialog> opened = dialog;
        QSignalSpy rejected(dialog, &QDialog::rejected);
        connect(dialog, &QDialog::rejected, dialog, &QObject::deleteLater);
        switch (opening) {
        case Opening::open: dialog->open(); break;
        case Opening::show: dialog->show(); break;
        case Opening::exec: {
            // A refusal that never comes would leave the dialog's loop running: the time-out ends
            // it, as a failure.
            QTimer missing;
            missing.setSingleShot(true);
            connect(&missing, &QTimer::timeout, dialog, [dialog] { dialog->done(-1); });
            missing.start(Test::eventTimeoutMs);
            QCOMPARE(dialog->exec(), int(QDialog::Rejected));
            break;
        }
        }
        QVERIFY(QTest::qWaitFor([&] { return !opened; }, Test::eventTimeoutMs));
        QCOMPARE(rejected.size(), 1);
        QCOMPARE(QGuiApplication::modalWindow(), nullptr);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QSignalSpy pressed(window.button(), &QPushButton::clicked);
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(100, 100));
        QCOMPARE(pressed.size(), 1);
    }

    // The view shows the page it was made with, from the start.
    void theViewShowsTheKitsPage() {
        ConsolePage page;
        PageView view(page, nullptr);
        QCOMPARE(view.page(), &page);
    }
};

QTEST_MAIN(PageViewTest)
#include "PageViewTest.moc"
