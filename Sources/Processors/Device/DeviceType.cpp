/*
 * Parses a hardware identifier into a family and two numbers, and formats one back into text.
 */
#include "Processors/Device/DeviceType.h"

#include <QRegularExpression>

#include "Processors/Namespace.h"

namespace QM::Processors {

std::optional<DeviceType> DeviceType::fromIdentifier(const QString& identifier) {
    // \A and \z anchor the whole string, and one or two digits per number keep toLongLong far from
    // overflow; "iPhone11,2" matches, while "iPhone11,2 " and "iPhone123,1" do not.
    static const QRegularExpression pattern(QStringLiteral(R"(\A(iPhone|iPad|iPod)(\d{1,2}),(\d{1,2})\z)"));
    const auto match = pattern.match(identifier);
    if (!match.hasMatch()) return std::nullopt;
    bool majorOk = false;
    bool minorOk = false;
    const qint64 major = match.captured(2).toLongLong(&majorOk, 10);
    const qint64 minor = match.captured(3).toLongLong(&minorOk, 10);
    if (!majorOk || !minorOk) return std::nullopt;
    const QString family = match.captured(1);
    if (family == QLatin1String("iPhone")) return DeviceType{Family::iPhone, major, minor};
    if (family == QLatin1String("iPad")) return DeviceType{Family::iPad, major, minor};
    if (family == QLatin1String("iPod")) return DeviceType{Family::iPod, major, minor};
    return std::nullopt;
}

QString DeviceType::identifier() const {
    static const char* names[] = {"iPhone", "iPad", "iPod"};
    // names is indexed by the family's value, so its order must follow Family's 0, 1, 2; leading
    // zeros are lost, e.g. "iPad03,1" parses to 3 and prints as "iPad3,1".
    return QStringLiteral("%1%2,%3").arg(QLatin1String(names[static_cast<int>(family)])).arg(major).arg(minor);
}

} // namespace QM::Processors
