/*
 * Turns each typed setting's declaration into its value by way of Setting. Each value() first
 * picks the key that currently holds a value, then reads it with the declared or caller's built-in
 * default. A URL setting applies the https rule only when the build is release and the declaration
 * asks for it.
 */
#include "Core/SettingDeclaration.h"

#include "Core/Namespace.h"
#include "Core/Setting.h"

namespace QM::Core {

QString SettingDeclaration::environmentName() const { return Setting::environmentName(QString::fromLatin1(key)); }

QString SettingDeclaration::defaultValue() const {
    return type == Type::integer ? QString::number(defaultNumber) : QString::fromUtf8(defaultText);
}

QString SettingDeclaration::presentKey() const {
    const QString current = QString::fromLatin1(key);
    // Without a former key, or with the current key set, the current key wins: a value set under
    // both spellings is read from the current one.
    if (!formerKey || Setting::lookup(current)) return current;
    const QString former = QString::fromLatin1(formerKey);
    return Setting::lookup(former) ? former : current;
}

QString TextSetting::value() const { return value(declaration.defaultValue()); }

QString TextSetting::value(const QString& builtIn) const { return Setting::string(declaration.presentKey(), builtIn); }

int IntegerSetting::value() const { return Setting::integer(declaration.presentKey(), declaration.defaultNumber); }

QUrl UrlSetting::value(bool release) const {
    return value(release, [this] { return QUrl(declaration.defaultValue()); });
}

QUrl UrlSetting::value(bool release, const std::function<QUrl()>& builtIn) const {
    // Both conditions are needed: an https-only declaration takes any URL outside release, and a
    // release build takes any URL for a declaration without the flag.
    return Setting::url(declaration.presentKey(), builtIn, release && declaration.httpsInRelease);
}

} // namespace QM::Core
