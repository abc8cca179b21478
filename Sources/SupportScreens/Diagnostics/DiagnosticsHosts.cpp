/*
 * Builds the ordered host sections the diagnostics screen watches. Each section starts from
 * built-in defaults, which a non-empty comma-separated setting found by its key replaces
 * wholesale. Processing hosts come from the processor service URLs, and one CDN entry comes from
 * the support content base URL; both are reduced to host or host:port.
 */
#include "SupportScreens/Diagnostics/DiagnosticsHosts.h"

#include <QUrl>

#include <Quillmark/Mode.h>

#include "Core/SettingsTable.h"
#include "Processors/ProcessorHosts.h"
#include "SupportContent/RelativeURL.h"
#include "SupportScreens/Namespace.h"

namespace QM::SupportScreens::DiagnosticsAndLogs {

namespace {

QString hostOf(const QUrl& url) {
    return url.port() > 0 ? url.host() + u':' + QString::number(url.port()) : url.host();
}

HostSection section(const char* key, QString header, QStringList defaults) {
    // A key with no declared setting gives null, and the defaults stand.
    const TextSetting* declared = SettingsTable::diagnosticsHosts(QString::fromLatin1(key));
    const QString override = declared ? declared->value() : QString();
    QStringList hosts = defaults;
    // The override replaces the defaults rather than adding to them. "a.example,,b.example " gives
    // two hosts, because the empty piece is skipped and each piece is trimmed.
    if (!override.isEmpty()) {
        hosts.clear();
        for (const QString& host : override.split(u',', Qt::SkipEmptyParts)) hosts << host.trimmed();
    }
    return HostSection{QString::fromLatin1(key), std::move(header), hosts};
}

QStringList processorHosts() {
    QStringList hosts;
    // Gives one entry per processor URL, in that order, with duplicates kept.
    for (const QUrl& url : processorServiceURLs()) hosts << hostOf(url);
    return hosts;
}

} // namespace

// The sections' order here is their display order. The API defaults are the gateway hosts of the
// development, staging and release modes, and the analytics header comes from a setting.
QList<HostSection> diagnosticsHostSections() {
    using Env = Mode::PrereleaseEnvironment;
    return {
        section("API", QStringLiteral("API"),
                {Mode::prerelease(Env::development).apiGatewayHost(), Mode::prerelease(Env::staging).apiGatewayHost(),
                 Mode::release().apiGatewayHost()}),
        section("PROCESSING", QStringLiteral("Processing"), processorHosts()),
        section("ANALYTICS", SettingsTable::analyticsServiceName.value(),
                {QStringLiteral("cdn-settings.analytics.quillmark.co"), QStringLiteral("api.analytics.quillmark.co")}),
        section("APPLICATION", QStringLiteral("Application"),
                {QStringLiteral("app.quillmark.co"), QStringLiteral("app.dev.quillmark.co"),
                 QStringLiteral("app.staging.quillmark.co"), QStringLiteral("payments.dev.quillmark.co"),
                 QStringLiteral("payments.staging.quillmark.co"), QStringLiteral("payments.quillmark.co")}),
        section("CDN", QStringLiteral("CDN"),
                {QStringLiteral("cdn.preprod.quillmark.co"), QStringLiteral("cdn.dev.quillmark.co"),
                 QStringLiteral("cdn.staging.quillmark.co"), hostOf(SupportContent::RelativeURL::baseURL())}),
        section("GRAPHQL", QStringLiteral("Quillmark GraphQL"),
                {QStringLiteral("graphql.dev.quillmark.co"), QStringLiteral("graphql.staging.quillmark.co"),
                 QStringLiteral("graphql.quillmark.co")}),
        section("HUBSPOT", QStringLiteral("HubSpot"),
                {QStringLiteral("api.hubapi.com"), QStringLiteral("app.hubspot.com"),
                 QStringLiteral("track.hubspot.com"), QStringLiteral("static.hsappstatic.net"),
                 QStringLiteral("js.hs-analytics.net"), QStringLiteral("js.hs-banner.com"),
                 QStringLiteral("js.hs-scripts.com"), QStringLiteral("js.usemessages.com")}),
        section("FONTS", QStringLiteral("Fonts"),
                {QStringLiteral("fonts.gstatic.com"), QStringLiteral("fonts.googleapis.com")}),
        section("FRAUD", QStringLiteral("Fraud Monitoring"), {QStringLiteral("tst.kaptcha.com")}),
        section("UX", QStringLiteral("User Experience"), {QStringLiteral("ux.quillmark.co")}),
    };
}

} // namespace QM::SupportScreens::DiagnosticsAndLogs
