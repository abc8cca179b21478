#pragma once

#include <functional>
#include <memory>

#include <QSettings>
#include <QString>

#include "Core/Namespace.h"

namespace QM::Core {

// The kit's persistent preference flags, as the flow's effects reach them. The live value is
// over a settings store (the host's standard one in the entries); a test keeps the flags in
// memory. A flag never written, or a missing or unreadable settings file, reads as false.
// Never given, each call reports itself by name: reads answer false, writes keep nothing.
struct Defaults {
    // Keys are whole: the flow's own flags carry its prefix, the tipping notice's does not.
    std::function<bool(const QString& key)> flag = unimplementedFlag();
    std::function<void(bool value, const QString& key)> set = unimplementedSet();

    bool isPreviouslyLaunched() const { return flag(flowKey("isPreviouslyLaunched")); }
    void setPreviouslyLaunched(bool value) const { set(value, flowKey("isPreviouslyLaunched")); }
    bool isPreviouslyOnboarded() const { return flag(flowKey("isPreviouslyOnboarded")); }
    void setPreviouslyOnboarded(bool value) const { set(value, flowKey("isPreviouslyOnboarded")); }
    // Once per installation, across flows.
    bool hasShownTipsAlert() const { return flag(tipsAlertKey()); }
    void setHasShownTipsAlert(bool value) const { set(value, tipsAlertKey()); }

    static QString tipsAlertKey() { return QStringLiteral("co.quillmark.TipsNotification"); }

    static Defaults live(std::shared_ptr<QSettings> settings);
    // Over the host app's standard settings store.
    static Defaults standard();
    static Defaults inMemory();

private:
    static QString flowKey(const char* name) { return QStringLiteral("co.quillmark.tapToPay.") + QLatin1String(name); }
    static std::function<bool(const QString&)> unimplementedFlag();
    static std::function<void(bool, const QString&)> unimplementedSet();
};

} // namespace QM::Core
