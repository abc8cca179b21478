#pragma once

#include <optional>

#include <QString>

namespace QM {

// An error raised on the way to a processor outcome, kept as it was raised.
// `domain` and `code` name its kind so that callers can recognise one (a
// cancelled card read, say); `localizedDescription` is what people read.
struct UnderlyingError {
    QString domain;
    int code = 0;
    QString localizedDescription;
    std::optional<QString> failureReason;

    bool isKind(const QString& otherDomain, int otherCode) const { return domain == otherDomain && code == otherCode; }
    friend bool operator==(const UnderlyingError&, const UnderlyingError&) = default;
};

} // namespace QM
