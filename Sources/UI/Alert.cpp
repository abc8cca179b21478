#include "UI/Alert.h"

#include <QMessageBox>
#include <QPushButton>

namespace QM::UI {

QMessageBox* Alert::show(QWidget* parent, const QString& title, const QString& message, QList<Action> actions) {
    auto* box = new QMessageBox(parent);
    box->setObjectName(QStringLiteral("alert"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(title);
    box->setText(title);
    box->setInformativeText(message);
    if (actions.isEmpty()) actions.append(Action{QStringLiteral("OK"), Role::cancel, {}});
    for (const auto& action : actions) {
        const auto role = action.role == Role::cancel        ? QMessageBox::RejectRole
                          : action.role == Role::destructive ? QMessageBox::DestructiveRole
                                                             : QMessageBox::AcceptRole;
        QPushButton* button = box->addButton(action.title, role);
        button->setObjectName(QStringLiteral("alertAction"));
        QObject::connect(button, &QPushButton::clicked, box, [handler = action.handler] {
            if (handler) handler();
        });
    }
    box->open();
    return box;
}

} // namespace QM::UI
