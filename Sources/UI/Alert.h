#pragma once

#include <functional>

#include <QList>
#include <QString>

#include "UI/Namespace.h"

class QMessageBox;
class QWidget;

namespace QM::UI {

// Alerts and confirmations that never block: the choice arrives in its handler.
class Alert {
public:
    enum class Role { normal, cancel, destructive };
    struct Action {
        QString title;
        Role role = Role::normal;
        std::function<void()> handler;
    };

    // Shows the alert over `parent`'s window, above any alert already there, and gives it the
    // keys; it deletes itself when closed. None over a screen that is closing: returns null.
    static QMessageBox* show(QWidget* parent, const QString& title, const QString& message, QList<Action> actions);
    // Whether an alert may come over `parent` now.
    static bool canShow(QWidget* parent);
    // `screen` is on its way out: the alerts over it, or over what it presents, close with no
    // choice made, and no new one comes.
    static void endAllOver(QWidget* screen);
};

} // namespace QM::UI
