/*
 * Reads and writes one-line targeting rules and decides whether a rule applies to the running host
 * app. A rule is a mode sign, then an optional bundle ID ending in "@", then an optional version.
 * fromJson wraps fromString for a JSON string, and matches checks the bundle against the mode,
 * then the version for exact equality.
 */
#include "SupportContent/Target.h"

#include <QRegularExpression>

#include "Platform/Device/DeviceInfo.h"
#include "SupportContent/Namespace.h"

namespace QM::SupportContent {

HostApp HostApp::current() {
    const QString version = DeviceInfo::hostShortVersion();
    // An unknown version becomes "0", which parse rejects as having one field, so such a host
    // matches no rule that names a version.
    return HostApp{DeviceInfo::hostBundleIdentifier(), version.isEmpty() ? QStringLiteral("0") : version};
}

Result<Target, QString> Target::fromString(const QString& text) {
    // Not anchored: anything before the first mode character is ignored, and the
    // version part stops at the end of the line.
    static const QRegularExpression pattern(QStringLiteral(R"(([+-])(?:([^ @]*)@)?\s*(.*)?)"));
    const auto match = pattern.match(text);
    if (!match.hasMatch()) return Result<Target, QString>::failure(QStringLiteral("Invalid format for Target"));

    Target target;
    const QString mode = match.captured(1);
    if (mode == u"+") target.mode = Mode::include;
    else if (mode == u"-") target.mode = Mode::exclude;
    else return Result<Target, QString>::failure(QStringLiteral("Invalid mode character"));

    if (const QString bundle = match.captured(2); !bundle.isEmpty()) target.bundleID = bundle;
    if (const QString version = match.captured(3); !version.isEmpty()) target.version = SemanticVersion::parse(version);
    return Result<Target, QString>::success(target);
}

Result<Target, DecodingError> Target::fromJson(Json::Value json, const Json::Path& path) {
    if (!json.isString())
        return Result<Target, DecodingError>::failure({path.toString(), QStringLiteral("expected a string")});
    return fromString(json.toString()).mapError([&](const QString& message) {
        return DecodingError{path.toString(), message};
    });
}

QString Target::toString() const {
    QString text = mode == Mode::include ? QStringLiteral("+") : QStringLiteral("-");
    if (bundleID && !bundleID->isEmpty()) text += *bundleID + u'@';
    if (version) text += version->toString();
    return text;
}

bool Target::matches(const std::optional<Target>& target, const HostApp& host) {
    if (!target) return true;
    const bool bundleHolds = !target->bundleID || *target->bundleID == host.bundleID;
    // Include needs the bundle to hold and exclude needs it not to: "-app" fails for host "app"
    // and passes for any other, and "-" alone matches no host.
    if ((target->mode == Mode::include) != bundleHolds) return false;
    if (!target->version) return true;
    const auto hostVersion = SemanticVersion::parse(host.shortVersion);
    // Equality also compares build metadata, so a rule for "1.0.0+5" does not match host "1.0.0".
    return hostVersion && *hostVersion == *target->version;
}

} // namespace QM::SupportContent
