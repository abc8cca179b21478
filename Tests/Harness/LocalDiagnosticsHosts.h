#pragma once

#include <QList>
#include <QStringList>
#include <utility>

#include "Core/Setting.h"

namespace QM::Test {

// Points every host of the diagnostics screen at loopback addresses: the first host at
// `reachablePort` on 127.0.0.1, the others at addresses nothing listens on.
inline QStringList useLocalDiagnosticsHosts(quint16 reachablePort, quint16 closedPort) {
    const QList<std::pair<const char*, int>> sections{
        {"API", 3},     {"PROCESSING", 6}, {"ANALYTICS", 2}, {"APPLICATION", 6}, {"CDN", 4},
        {"GRAPHQL", 3}, {"HUBSPOT", 8},    {"FONTS", 2},     {"FRAUD", 1},       {"UX", 1}};
    QStringList all;
    int section = 0;
    for (const auto& [key, count] : sections) {
        QStringList hosts;
        for (int i = 0; i < count; ++i) {
            const bool first = section == 0 && i == 0;
            hosts << (first ? QStringLiteral("127.0.0.1:%1").arg(reachablePort)
                            : QStringLiteral("127.0.%1.%2:%3").arg(section + 1).arg(i + 1).arg(closedPort));
        }
        Core::Setting::setOverride(QStringLiteral("DIAGNOSTICS_HOSTS_") + QString::fromLatin1(key), hosts.join(u','));
        all << hosts;
        ++section;
    }
    return all;
}

} // namespace QM::Test
