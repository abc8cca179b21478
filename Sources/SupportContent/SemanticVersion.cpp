/*
 * Parses, prints and orders versions of the form major.minor.patch, with optional "-pre-release"
 * and "+build" parts. parse first splits off the build part at the first "+", then the pre-release
 * at the first "-", and checks each against the identifier rules. It then requires exactly three
 * numeric core fields. comparePrecedence orders the core numerically, then the dot-separated
 * pre-release identifiers.
 */
#include "SupportContent/SemanticVersion.h"

#include <QStringList>

#include "SupportContent/Namespace.h"

namespace QM::SupportContent {

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isIdentifierChar(QChar c) {
    return isDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'-';
}
bool allDigits(QStringView s) {
    for (QChar c : s)
        if (!isDigit(c)) return false;
    return true;
}

// A numeric field: digits only, no leading zero unless it is "0".
std::optional<quint64> parseNumber(QStringView s) {
    // "0" and "7" pass, while "07" and "" fail; a value beyond the quint64 range fails through
    // toULongLong's ok flag.
    if (s.isEmpty() || !allDigits(s) || (s.size() > 1 && s[0] == u'0')) return std::nullopt;
    bool ok = false;
    const quint64 value = s.toULongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}

bool validIdentifiers(QStringView s, bool numericWithoutLeadingZero) {
    if (s.isEmpty()) return false;
    for (QStringView id : s.split(u'.')) {
        if (id.isEmpty()) return false;
        for (QChar c : id)
            if (!isIdentifierChar(c)) return false;
        // Only pre-release identifiers reject leading zeros in numeric ids: "rc.01" fails as a
        // pre-release but "build.01" passes as build metadata.
        if (numericWithoutLeadingZero && allDigits(id) && id.size() > 1 && id[0] == u'0') return false;
    }
    return true;
}

} // namespace

std::optional<SemanticVersion> SemanticVersion::parse(QStringView text) {
    // One leading "v" is dropped, so "v1.2.3" and "1.2.3" parse alike, and toString never writes
    // it back.
    if (text.startsWith(u'v')) text = text.mid(1);

    QStringView build;
    // Splitting at "+" before "-" keeps a hyphen inside build metadata: "1.2.3-rc.1+b-7" gives
    // pre-release "rc.1" and build "b-7".
    if (const auto plus = text.indexOf(u'+'); plus >= 0) {
        build = text.mid(plus + 1);
        text = text.left(plus);
        if (!validIdentifiers(build, false)) return std::nullopt;
    }
    QStringView preRelease;
    if (const auto dash = text.indexOf(u'-'); dash >= 0) {
        preRelease = text.mid(dash + 1);
        text = text.left(dash);
        if (!validIdentifiers(preRelease, true)) return std::nullopt;
    }
    const auto core = text.split(u'.');
    if (core.size() != 3) return std::nullopt;
    const auto major = parseNumber(core[0]);
    const auto minor = parseNumber(core[1]);
    const auto patch = parseNumber(core[2]);
    if (!major || !minor || !patch) return std::nullopt;
    return SemanticVersion{*major, *minor, *patch, preRelease.toString(), build.toString()};
}

QString SemanticVersion::toString() const {
    QString text = QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
    if (!preRelease.isEmpty()) text += u'-' + preRelease;
    if (!build.isEmpty()) text += u'+' + build;
    return text;
}

std::weak_ordering SemanticVersion::comparePrecedence(const SemanticVersion& a, const SemanticVersion& b) {
    if (auto c = std::tie(a.major, a.minor, a.patch) <=> std::tie(b.major, b.minor, b.patch); c != 0) return c;
    // With the cores equal, a release ranks above any of its pre-releases: 1.0.0 is greater than
    // 1.0.0-alpha.
    if (a.preRelease.isEmpty() || b.preRelease.isEmpty()) {
        if (a.preRelease.isEmpty() && b.preRelease.isEmpty()) return std::weak_ordering::equivalent;
        return a.preRelease.isEmpty() ? std::weak_ordering::greater : std::weak_ordering::less;
    }
    const auto left = QStringView(a.preRelease).split(u'.');
    const auto right = QStringView(b.preRelease).split(u'.');
    for (qsizetype i = 0; i < std::min(left.size(), right.size()); ++i) {
        const bool leftNumeric = allDigits(left[i]);
        const bool rightNumeric = allDigits(right[i]);
        if (leftNumeric && rightNumeric) {
            // Compare by length first so numbers beyond 64 bits still order correctly.
            if (auto c = left[i].size() <=> right[i].size(); c != 0) return c;
            if (auto c = left[i].compare(right[i]); c != 0)
                return c < 0 ? std::weak_ordering::less : std::weak_ordering::greater;
        } else if (leftNumeric != rightNumeric) {
            // A numeric identifier ranks below an alphanumeric one, so "1" is less than "alpha".
            return leftNumeric ? std::weak_ordering::less : std::weak_ordering::greater;
        } else if (auto c = left[i].compare(right[i], Qt::CaseSensitive); c != 0) {
            return c < 0 ? std::weak_ordering::less : std::weak_ordering::greater;
        }
    }
    // When one list is a prefix of the other, the longer ranks higher: "alpha" is less than
    // "alpha.1".
    return left.size() <=> right.size();
}

} // namespace QM::SupportContent
