#pragma once

#include <compare>
#include <optional>

#include <QString>
#include <QStringView>

#include "SupportContent/Namespace.h"

namespace QM::SupportContent {

// A version in the Semantic Versioning 2.0.0 grammar (with an optional leading "v").
struct SemanticVersion {
    quint64 major = 0;
    quint64 minor = 0;
    quint64 patch = 0;
    QString preRelease; // empty when absent
    QString build;      // empty when absent

    // The whole text must match; anything else (two numbers, a trailing space) gives none.
    static std::optional<SemanticVersion> parse(QStringView text);

    QString toString() const;

    // Equality compares all five parts, build metadata included.
    friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;

    // Precedence as the standard orders it: build metadata is ignored, a pre-release
    // sorts before its release, identifiers compare numerically or in ASCII order.
    static std::weak_ordering comparePrecedence(const SemanticVersion& a, const SemanticVersion& b);
};

} // namespace QM::SupportContent
