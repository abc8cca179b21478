#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "SupportScreens/Namespace.h"

namespace QM::SupportScreens::DiagnosticsAndLogs {

// The service hosts the diagnostics screen watches, section by section, in order.
// Each section's list may be replaced by the setting DIAGNOSTICS_HOSTS_<KEY> (comma-separated).
struct HostSection {
    QString key; // API, PROCESSING, ANALYTICS, APPLICATION, CDN, GRAPHQL, HUBSPOT, FONTS, FRAUD, UX
    QString header;
    QStringList hosts;
};

QList<HostSection> diagnosticsHostSections();

} // namespace QM::SupportScreens::DiagnosticsAndLogs
