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

    // Shows the alert over `parent`'s window; it deletes itself when closed.
    static QMessageBox* show(QWidget* parent, const QString& title, const QString& message, QList<Action> actions);
};

} // namespace QM::UI
