/*
 * Builds the confirming variant of the loadable button. The tap handler handed to the base opens
 * an alert instead of running the caller's action, and only the alert's destructive button runs
 * that action.
 */
#include "Screens/Common/LoadableAlertButton.h"

#include <QMessageBox>

#include "Screens/Namespace.h"
#include "UI/Alert.h"
#include "UI/ButtonStyle.h"
#include "UI/SystemColors.h"

namespace QM::Screens {

LoadableAlertButton::LoadableAlertButton(Titles titles, Alert alert, std::function<void()> alertAction, QWidget* parent)
    : LoadableButton([this] { present(); }, std::move(titles), parent), texts_(std::move(alert)),
      alertAction_(std::move(alertAction)) {
    setObjectName(QStringLiteral("loadableAlertButton"));
    UI::ButtonStyle::tertiary(UI::SystemColors::red()).apply(this);
}

void LoadableAlertButton::present() {
    // A tap while an alert is open opens no second one; alert_ is a QPointer, so it turns null
    // once that message box is destroyed and the next tap presents again.
    if (alert_) return;
    // Closing the alert any other way runs nothing.
    alert_ = UI::Alert::show(this, texts_.title, texts_.message,
                             {{tr("Cancel"), UI::Alert::Role::cancel, {}},
                              {texts_.buttonTitle, UI::Alert::Role::destructive, [action = alertAction_] {
                                   if (action) action();
                               }}});
}

} // namespace QM::Screens
