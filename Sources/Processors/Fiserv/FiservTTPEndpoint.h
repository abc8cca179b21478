#pragma once

#include <optional>

#include <QString>

#include "Processors/Fiserv/FiservTTPConfig.h"
#include "Processors/Namespace.h"

namespace QM::Processors {

enum class FiservTTPRequestMethod { get, post, head, put, delete_ };

QString rawValue(FiservTTPRequestMethod method);
// Exactly "GET", "POST", "HEAD", "PUT" or "DELETE"; anything else gives none.
std::optional<FiservTTPRequestMethod> fiservTTPRequestMethod(const QString& rawValue);

// An endpoint's URL path and a label for it.
struct FiservTTPPath {
    enum class Kind { token, charge };
    Kind kind = Kind::charge;
    QString path;
    QString requestName;
    friend bool operator==(const FiservTTPPath&, const FiservTTPPath&) = default;
};

// One endpoint of the service, addressed and signed from its own copy of the configuration.
struct FiservTTPEndpoint {
    FiservTTPConfig fsconfig;
    FiservTTPRequestMethod fsmethod = FiservTTPRequestMethod::post;
    FiservTTPPath fspath;
    friend bool operator==(const FiservTTPEndpoint&, const FiservTTPEndpoint&) = default;
};

} // namespace QM::Processors
