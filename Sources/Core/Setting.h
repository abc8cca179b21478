#pragma once

#include <optional>

#include <QString>

namespace QM {

// Deployment values (hosts, base URLs, keys, time-outs) that a host or a test
// may change without a rebuild. Looked up in order: an in-process override,
// the environment variable "QM_<KEY>", the host's settings under "Quillmark/<key>",
// then the built-in default.
class Setting {
public:
    static QString string(const QString& key, const QString& defaultValue = {});
    static int integer(const QString& key, int defaultValue);
    static std::optional<QString> lookup(const QString& key);

    // For tests and hosts that configure in code; an empty optional removes it.
    static void setOverride(const QString& key, std::optional<QString> value);
    static QString environmentName(const QString& key);
};

} // namespace QM
