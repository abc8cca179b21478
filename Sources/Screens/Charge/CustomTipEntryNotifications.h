#pragma once

#include <QString>

#include "Screens/Namespace.h"

namespace QM::Screens {

// The tips screen and the flow controller meet through these two notifications on the
// default centre (no user info): the screen asks for its custom entry's back arrow, and
// the flow controller asks the screen to close the entry again.
struct CustomTipEntryNotifications {
    static QString show() { return QStringLiteral("co.quillmark.sdk.showCustomTipEntryNotification"); }
    static QString hide() { return QStringLiteral("co.quillmark.sdk.hideCustomTipEntryNotification"); }
};

} // namespace QM::Screens
