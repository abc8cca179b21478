#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QUrl>

#include "Core/Namespace.h"

namespace QM::Core {

// Deployment values (hosts, base URLs, keys, time-outs) that a host or a test
// may change without a rebuild. Looked up in order: an in-process override,
// the environment variable "QM_<KEY>", the host's settings under "Quillmark/<key>",
// then the built-in default.
class Setting {
public:
    static QString string(const QString& key, const QString& defaultValue = {});
    static int integer(const QString& key, int defaultValue);
    static std::optional<QString> lookup(const QString& key);
    // A service's base URL: the setting when set, else the built-in one. With
    // httpsOnly (release builds) only an https URL with a host replaces it: anything
    // else would send tokens, keys or card data in the clear, so it is refused
    // with a log line and the built-in URL is used.
    static QUrl url(const QString& key, const QUrl& builtIn, bool httpsOnly);
    // The same with a built-in URL made only when nothing is configured: working it out may
    // itself read settings.
    static QUrl url(const QString& key, const std::function<QUrl()>& builtIn, bool httpsOnly);

    // For tests and hosts that configure in code; an empty optional removes it.
    static void setOverride(const QString& key, std::optional<QString> value);
    static QString environmentName(const QString& key);
};

} // namespace QM::Core
