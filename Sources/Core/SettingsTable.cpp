/*
 * Gathers the header's declarations for code that lists them all, and maps a diagnostics section's
 * name to its hosts setting. all() copies each declaration into one static array built on its
 * first call, so the span it returns stays valid for the program's life. The section lookup only
 * compares keys against a fixed list of ten pointers, without reading any setting.
 */
#include "Core/SettingsTable.h"

#include <array>

#include "Core/Namespace.h"

namespace QM::Core::SettingsTable {

namespace {

// The ten diagnostics hosts settings, searched by diagnosticsHosts. A new diagnostics section must
// be added here as well as in all() and in the header, with the array's size raised to match.
constexpr std::array<const TextSetting*, 10> diagnosticsSections{
    &diagnosticsHostsApi,   &diagnosticsHostsProcessing, &diagnosticsHostsAnalytics, &diagnosticsHostsApplication,
    &diagnosticsHostsCdn,   &diagnosticsHostsGraphql,    &diagnosticsHostsHubspot,   &diagnosticsHostsFonts,
    &diagnosticsHostsFraud, &diagnosticsHostsUx,
};

} // namespace

std::span<const SettingDeclaration> all() {
    // Copies, not pointers, since the span is of SettingDeclaration. As a function-local static it
    // is built once, on the first call, which the language makes thread-safe. The order here is
    // the order callers see, and it follows the header.
    static const std::array declarations{
        provisioningProfile.declaration,
        apiHostRelease.declaration,
        apiHostStaging.declaration,
        apiHostDevelopment.declaration,
        apiBaseUrl.declaration,
        apiTimeoutMs.declaration,
        apiMaxResponseBytes.declaration,
        fiservTtpIntUrl.declaration,
        fiservTtpSandboxUrl.declaration,
        fiservTtpCatUrl.declaration,
        fiservTtpProductionUrl.declaration,
        fiservTtpMaxResponseBytes.declaration,
        expressServiceUrl.declaration,
        expressNamespace.declaration,
        expressTestCardNumber.declaration,
        expressTestCardExpirationMonth.declaration,
        expressTestCardExpirationYear.declaration,
        expressTestCardCvv.declaration,
        readerSdkLibrary.declaration,
        readerStartTimeoutSeconds.declaration,
        readerSaleTimeoutSeconds.declaration,
        readerTestApplicationId.declaration,
        readerTestAcceptorId.declaration,
        readerTestAccountId.declaration,
        readerTestAccountToken.declaration,
        cardRefBaseUrl.declaration,
        paymentsHostRelease.declaration,
        paymentsHostStaging.declaration,
        paymentsHostDevelopment.declaration,
        cardRefTimeoutMs.declaration,
        challengeBaseUrl.declaration,
        webAppHostRelease.declaration,
        webAppHostStaging.declaration,
        webAppHostDevelopment.declaration,
        deviceDataCollectorUrl.declaration,
        cameraUsageDescription.declaration,
        analyticsWriteKey.declaration,
        analyticsEndpoint.declaration,
        analyticsTimeoutMs.declaration,
        analyticsMaxResponseBytes.declaration,
        analyticsServiceName.declaration,
        stubDelayMs.declaration,
        readerStepDelayMs.declaration,
        supportContentBaseUrl.declaration,
        supportBundledPackage.declaration,
        supportMaxResponseBytes.declaration,
        reachabilityIntervalMs.declaration,
        reachabilityTimeoutMs.declaration,
        supportPhoneNumber.declaration,
        diagnosticsHostsApi.declaration,
        diagnosticsHostsProcessing.declaration,
        diagnosticsHostsAnalytics.declaration,
        diagnosticsHostsApplication.declaration,
        diagnosticsHostsCdn.declaration,
        diagnosticsHostsGraphql.declaration,
        diagnosticsHostsHubspot.declaration,
        diagnosticsHostsFonts.declaration,
        diagnosticsHostsFraud.declaration,
        diagnosticsHostsUx.declaration,
    };
    return declarations;
}

const TextSetting* diagnosticsHosts(QStringView section) {
    // Only lowercasing is applied: "CDN" gives "diagnostics_hosts_cdn", matching
    // diagnosticsHostsCdn, while a section with spaces, such as "Fraud Monitoring", matches
    // nothing.
    const QString key = QStringLiteral("diagnostics_hosts_") + section.toString().toLower();
    for (const TextSetting* setting : diagnosticsSections)
        if (key == QLatin1String(setting->declaration.key)) return setting;
    // An unknown or empty section gives nullptr, which callers must check before reading the
    // setting.
    return nullptr;
}

} // namespace QM::Core::SettingsTable
