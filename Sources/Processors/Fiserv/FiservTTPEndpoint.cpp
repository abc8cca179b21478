/*
 * Converts request methods to and from their HTTP verb text. The parser tries each method through
 * rawValue, so the two functions always agree. Matching is exact and case-sensitive, so "post"
 * gives no method.
 */
#include "Processors/Fiserv/FiservTTPEndpoint.h"

#include "Processors/Namespace.h"

namespace QM::Processors {

QString rawValue(FiservTTPRequestMethod method) {
    switch (method) {
    case FiservTTPRequestMethod::get: return QStringLiteral("GET");
    case FiservTTPRequestMethod::post: return QStringLiteral("POST");
    case FiservTTPRequestMethod::head: return QStringLiteral("HEAD");
    case FiservTTPRequestMethod::put: return QStringLiteral("PUT");
    case FiservTTPRequestMethod::delete_: return QStringLiteral("DELETE");
    }
    // Reached only for a value outside the five enumerators.
    return QStringLiteral("POST");
}

std::optional<FiservTTPRequestMethod> fiservTTPRequestMethod(const QString& text) {
    for (auto method : {FiservTTPRequestMethod::get, FiservTTPRequestMethod::post, FiservTTPRequestMethod::head,
                        FiservTTPRequestMethod::put, FiservTTPRequestMethod::delete_}) {
        if (rawValue(method) == text) return method;
    }
    return std::nullopt;
}

} // namespace QM::Processors
