#pragma once

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <Quillmark/QM.h>

#include "Harness/EventTimeout.h"
#include "../Screens/TapToPay/HostMainWindow.h"

// A host that starts the kit's flow over its window or shows it beside its own controls, in a real
// window system: what the host's own controls, actions and window get of the merchant's keys.
namespace QM::EntryTest {

// What the event loop does before a person's next key: posted work and deletions run.
inline void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

inline bool activate(QWidget* window) {
    window->activateWindow();
    return QTest::qWaitForWindowActive(window, Test::eventTimeoutMs);
}

// A host's window whose first control is a button of its own, then a field of its own (a search or
// barcode field), with actions of its own on Return, a letter and Ctrl+Q for the whole
// application; and a window of another application, which is active while the flow comes when the
// host starts it from the background.
struct KeyedHost {
    ScreensTest::HostMainWindow window;
    QPushButton* button = nullptr;
    QLineEdit* edit = nullptr;
    QDialog elsewhere; // a dialog, so that the kit never takes it for the host's window
    QStringList ran;   // the host's own actions that ran, and its button's presses
    QList<DismissalReason> completions;

    KeyedHost() {
        auto* central = new QWidget(&window);
        auto* column = new QVBoxLayout(central);
        button = new QPushButton("Host", central);
        button->setObjectName("hostButton");
        QObject::connect(button, &QPushButton::clicked, &window, [this] { ran << "host button"; });
        column->addWidget(button);
        edit = new QLineEdit(central);
        edit->setObjectName("hostEdit");
        column->addWidget(edit);
        window.setCentralWidget(central);
        for (const QKeySequence& key :
             {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_S), QKeySequence(Qt::CTRL | Qt::Key_Q)}) {
            auto* action = new QAction(key.toString(), &window);
            action->setShortcut(key);
            action->setShortcutContext(Qt::ApplicationShortcut);
            QObject::connect(action, &QAction::triggered, &window, [this, key] { ran << key.toString(); });
            window.addAction(action);
        }
        window.resize(390, 844);
        window.show();
        elsewhere.resize(200, 100);
        elsewhere.show();
    }
    Completion completion() {
        return [this](DismissalReason reason) { completions << reason; };
    }
    static LoginProvider loginProvider() {
        return [](LoginReason) -> QCoro::Task<Result<LoginCredential, QString>> {
            co_return Result<LoginCredential, QString>::success(LoginCredential{QStringLiteral("host-token")});
        };
    }
    // A press as the merchant makes it: to the control's window (the host's, unless the host moved
    // the control out of it), which gives it to the control under it.
    void press(QWidget* control) {
        QWidget* under = control->window();
        QTest::mouseClick(under->windowHandle(), Qt::LeftButton, {}, control->mapTo(under, control->rect().center()));
        settle();
    }
    // A key as the merchant types it: to the window, which gives it to whatever has the keys.
    void type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window.windowHandle(), key, modifiers);
        settle();
    }
};

} // namespace QM::EntryTest
