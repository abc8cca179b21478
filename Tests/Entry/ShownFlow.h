#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>

#include <memory>

#include <Quillmark/QM.h>

#include "CannedKit.h"
#include "Core/Defaults.h"
#include "Harness/EventTimeout.h"
#include "KeyedHost.h"
#include "Screens/TapToPay/TapToPayFlowController.h"

namespace QM::EntryTest {

inline QString digitsOf(const QString& text) {
    QString digits;
    for (const QChar c : text)
        if (c.isDigit()) digits.append(c);
    return digits;
}

// The flow over a keyed host's window, or beside the host's controls, on the screen a row names:
// the start screen, the amount, or one of the card form's fields with "1" typed in it.
struct ShownFlow {
    using Kind = Architecture::Navigation::Configuration::Kind;
    using Controller = Screens::TapToPayFlowController;

    KeyedHost host;
    std::unique_ptr<QWidget> beside; // the made flow beside the host's controls
    bool besideTheHost = false;
    QPointer<Controller> flow;
    QPointer<QWidget> typedIn; // the flow's control the merchant types in

    Kind shown() const { return flow ? flow->currentConfigurations().last().kind : Kind::loading; }
    bool kitHasTheKeys() const {
        QWidget* focused = QApplication::focusWidget();
        if (!flow || !focused) return false;
        if (flow->isAncestorOf(focused)) return true;
        for (auto* sheet : flow->presentedOver())
            if (sheet->isAncestorOf(focused)) return true;
        return false;
    }
    // What the merchant's typing put in the control: the amount's or the field's digits.
    QString typed() const {
        if (auto* field = qobject_cast<QLineEdit*>(typedIn.data())) return digitsOf(field->text());
        return flow ? digitsOf(flow->store()->state().paymentAmountInput.formatted) : QString();
    }

    // Shows the flow and brings it to `screen`; false when it never came there.
    bool show(bool besideTheHostsControls, const QString& screen) {
        besideTheHost = besideTheHostsControls;
        const bool start = screen == "start";
        Core::Defaults defaults = Core::Defaults::standard();
        defaults.setPreviouslyLaunched(!start);
        defaults.setPreviouslyOnboarded(!start);
        defaults.setHasShownTipsAlert(true); // no notice over the amount
        if (!activate(&host.window)) return false;
        if (besideTheHost) {
            beside.reset(makeTapToPayController("SUB-KEY", cannedConfiguration(), KeyedHost::loginProvider(),
                                                std::nullopt, host.completion()));
            if (!beside) return false;
            host.window.centralWidget()->layout()->addWidget(beside.get());
        } else {
            startTapToPay("SUB-KEY", cannedConfiguration(), KeyedHost::loginProvider(), host.completion());
        }
        settle();
        flow = Controller::activeInstance();
        if (!flow) return false;
        if (besideTheHost) flow->setFocus(Qt::OtherFocusReason); // the host hands the merchant's keys to the flow
        if (!QTest::qWaitFor([&] { return shown() == (start ? Kind::start : Kind::presale); }, Test::eventTimeoutMs))
            return false;
        settle();
        if (start) return kitHasTheKeys();
        host.type(Qt::Key_1);
        if (screen == "amount") {
            typedIn = QApplication::focusWidget();
            return typed() == "1";
        }
        // The merchant's way: Manual Card Entry, then no tip if the tips screen asks for one.
        if (!pressShown("manualCardEntryButton")) return false;
        if (!QTest::qWaitFor([&] { return shown() == Kind::manualCardEntry || shown() == Kind::tips; },
                             Test::eventTimeoutMs))
            return false;
        if (shown() == Kind::tips && !pressShown("noTipButton")) return false;
        if (!QTest::qWaitFor([&] { return shown() == Kind::manualCardEntry; }, Test::eventTimeoutMs)) return false;
        settle();
        auto* field = flow->findChild<QLineEdit*>(screen);
        if (!field) return false;
        host.press(field); // the merchant's press
        host.type(Qt::Key_1);
        typedIn = field;
        return QApplication::focusWidget() == field && typed() == "1";
    }
    // A key as the merchant types it in the flow: to the flow's window (the host's, unless the host
    // moved the flow out of it).
    void type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(flow->window()->windowHandle(), key, modifiers);
        settle();
    }
    // The merchant's press, through the window, on the flow's shown button of that name.
    bool pressShown(const char* name) {
        QAbstractButton* shownButton = nullptr;
        const bool found = QTest::qWaitFor(
            [&] {
                for (auto* button : flow->findChildren<QAbstractButton*>(QString::fromLatin1(name)))
                    if (button->isVisible() && button->isEnabled()) shownButton = button;
                return shownButton != nullptr;
            },
            Test::eventTimeoutMs);
        if (found) host.press(shownButton);
        return found;
    }
    void end() {
        if (besideTheHost) beside.reset();
        else stop();
    }
};

} // namespace QM::EntryTest
