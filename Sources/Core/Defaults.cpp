/*
 * Builds Defaults values. live reads and writes flags in a given QSettings and syncs after every
 * write. standard opens settings named after the application's organization and name, with fixed
 * fallbacks when either is empty. inMemory keeps the flags in a hash shared by both closures, so
 * copies of that Defaults see the same flags. The unimplemented closures are the values a Defaults
 * starts with.
 */
#include "Core/Defaults.h"

#include <QCoreApplication>
#include <QHash>

#include "Core/Namespace.h"
#include "Core/Unimplemented.h"

namespace QM::Core {

Defaults Defaults::live(std::shared_ptr<QSettings> settings) {
    Defaults defaults;
    defaults.flag = [settings](const QString& key) {
        const QVariant value = settings->value(key);
        // Only a real boolean counts; anything unreadable is "never written".
        if (!value.isValid()) return false;
        // Case and surrounding spaces are ignored; a stored bool reads back as "true" or "false",
        // and any other text counts as false.
        const QString text = value.toString().trimmed().toLower();
        return text == QLatin1String("true") || text == QLatin1String("1");
    };
    defaults.set = [settings](bool value, const QString& key) {
        settings->setValue(key, value);
        // Syncing on each write sends it to storage at once instead of at some later time.
        settings->sync();
    };
    return defaults;
}

Defaults Defaults::standard() {
    const QString organization = QCoreApplication::organizationName().isEmpty() ? QStringLiteral("Quillmark")
                                                                                : QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("QuillmarkHost")
                                                                              : QCoreApplication::applicationName();
    return live(std::make_shared<QSettings>(organization, application));
}

Defaults Defaults::inMemory() {
    // Both closures hold the same hash, so a set is visible to flag and to every copy of this
    // Defaults.
    auto flags = std::make_shared<QHash<QString, bool>>();
    Defaults defaults;
    // A key never set reads as false.
    defaults.flag = [flags](const QString& key) { return flags->value(key, false); };
    defaults.set = [flags](bool value, const QString& key) { flags->insert(key, value); };
    return defaults;
}

std::function<bool(const QString&)> Defaults::unimplementedFlag() {
    return [](const QString&) {
        Unimplemented::report(QStringLiteral("Defaults.flag"));
        return false;
    };
}

std::function<void(bool, const QString&)> Defaults::unimplementedSet() {
    return [](bool, const QString&) { Unimplemented::report(QStringLiteral("Defaults.set")); };
}

} // namespace QM::Core
