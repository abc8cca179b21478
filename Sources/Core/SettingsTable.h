/*
 * Declares, as compile-time constants, each deployment value the kit reads, grouped by area. Each
 * constant wraps a SettingDeclaration built by one of the factory functions, which fix its type,
 * built-in value, https rule, secret flag, description and any former key. Nothing is read when a
 * constant is defined. Its value() looks the key up at each call in an in-process override, the
 * QM_<KEY> environment variable and then the host's settings, and falls back to the built-in
 * value. Because they are inline constexpr, every translation unit shares one definition.
 */
#pragma once

#include <span>

#include <QStringView>

#include "Core/Namespace.h"
#include "Core/SettingDeclaration.h"

// Every deployment value a host may set, declared once: the kit reads each through its
// declaration here, and the README's settings table is this table (a test compares them).
namespace QM::Core::SettingsTable {

// Backend
inline constexpr TextSetting provisioningProfile =
    textSetting("provisioning_profile", "",
                "Provisioning profile whose device list marks a prerelease (staging) build; by default "
                "`embedded.mobileprovision` beside the application.");
// Host names, not URLs: apiBaseUrl's built-in text is empty, so a URL made from one of these hosts
// can only reach it through a run-time default.
inline constexpr TextSetting apiHostRelease =
    textSetting("api_host_release", "api.quillmark.co", "Backend host in release mode.");
inline constexpr TextSetting apiHostStaging =
    textSetting("api_host_staging", "api-staging.quillmark.co", "Backend host in staging mode.");
inline constexpr TextSetting apiHostDevelopment =
    textSetting("api_host_development", "api-dev.quillmark.co", "Backend host in development mode.");
// With empty built-in text, value(release) returns an empty QUrl when nothing is set, so a usable
// default needs the overload that takes a function. In a release build, a configured value that is
// not https with a host is logged and ignored.
inline constexpr UrlSetting apiBaseUrl =
    urlSetting("api_base_url", "", true, "Backend base URL; by default `https://<backend host>/ttp/v3`.");
// Milliseconds. The text is read with toInt, so a value that does not parse, such as "60s" or
// "1e3", falls back to 60000 instead of failing.
inline constexpr IntegerSetting apiTimeoutMs =
    integerSetting("api_timeout_ms", 60'000, "Time-out of a backend request.");
// 32 * 1024 * 1024 = 33554432 bytes, within the int that integerSetting holds.
inline constexpr IntegerSetting apiMaxResponseBytes =
    integerSetting("api_max_response_bytes", 32 * 1024 * 1024, "Largest backend answer taken.");

// Processors
inline constexpr UrlSetting fiservTtpIntUrl = urlSetting("fiserv_ttp_int_url", "https://int.api.fiservapps.com", false,
                                                         "Tap to Pay processor host, integration environment.");
// The non-production processor hosts have httpsInRelease false, so a release build accepts any
// configured value for them. Only the production host below is held to https.
inline constexpr UrlSetting fiservTtpSandboxUrl =
    urlSetting("fiserv_ttp_sandbox_url", "https://cert.api.fiservapps.com", false,
               "Tap to Pay processor host, sandbox environment.");
inline constexpr UrlSetting fiservTtpCatUrl = urlSetting("fiserv_ttp_cat_url", "https://cat.api.fiservapps.com", false,
                                                         "Tap to Pay processor host, CAT environment.");
// In a release build a configured value must be https with a host. Otherwise the built-in one is
// used, and the log line names only the key and its environment variable.
inline constexpr UrlSetting fiservTtpProductionUrl =
    urlSetting("fiserv_ttp_production_url", "https://prod.api.fiservapps.com", true,
               "Tap to Pay processor host, production environment.");
// 1024 * 1024 = 1048576 bytes.
inline constexpr IntegerSetting fiservTtpMaxResponseBytes =
    integerSetting("fiserv_ttp_max_response_bytes", 1024 * 1024, "Largest Tap to Pay processor answer taken.");
inline constexpr UrlSetting expressServiceUrl =
    urlSetting("express_service_url", "https://certification.express-gateway.example/", false,
               "Certification service of the XML sale.");
inline constexpr TextSetting expressNamespace =
    textSetting("express_namespace", "https://transaction.express-gateway.example", "XML namespace of the XML sale.");
// These card values are text, not integers: a sixteen-digit number does not fit in an int, and a
// leading zero in a month or code would be lost.
inline constexpr TextSetting expressTestCardNumber =
    textSetting("express_test_card_number", "4111111111111111", "Test card number of the XML sale.");
inline constexpr TextSetting expressTestCardExpirationMonth =
    textSetting("express_test_card_expiration_month", "12", "Test card expiry month of the XML sale.");
// Two digits, as described, though nothing here checks the length.
inline constexpr TextSetting expressTestCardExpirationYear =
    textSetting("express_test_card_expiration_year", "30", "Test card expiry year (two digits) of the XML sale.");
inline constexpr TextSetting expressTestCardCvv =
    textSetting("express_test_card_cvv", "123", "Test card security code of the XML sale.");
// With empty built-in text, value() returns an empty string when nothing is set, leaving the
// caller to search its own locations; value(builtIn) supplies a run-time default instead.
inline constexpr TextSetting readerSdkLibrary =
    textSetting("reader_sdk_library", "",
                "Outside card reader SDK library; by default looked for beside the application, in `../lib` and in the "
                "kit's installed library folder.");
// Seconds, unlike the millisecond time-outs elsewhere in the table; the unit shows only in the
// key's name.
inline constexpr IntegerSetting readerStartTimeoutSeconds =
    integerSetting("reader_start_timeout_seconds", 60, "Time-out of starting the outside card reader.");
inline constexpr IntegerSetting readerSaleTimeoutSeconds = integerSetting(
    "reader_sale_timeout_seconds", 180, "Time-out of a sale on the outside card reader; its outcome is then unknown.");
// These test account values are plain text settings. Only the account token below is declared with
// secretSetting, whose secret flag marks its built-in value as not to be shown.
inline constexpr TextSetting readerTestApplicationId =
    textSetting("reader_test_application_id", "8314", "Outside reader test account (prerelease): application id.");
inline constexpr TextSetting readerTestAcceptorId =
    textSetting("reader_test_acceptor_id", "364799026", "Outside reader test account (prerelease): acceptor id.");
inline constexpr TextSetting readerTestAccountId =
    textSetting("reader_test_account_id", "1049206", "Outside reader test account (prerelease): account id.");
// The secret flag only marks the declaration: value() still returns the text as a plain QString.
inline constexpr TextSetting readerTestAccountToken = secretSetting(
    "reader_test_account_token", "343AF58A65AC366A1728A23D774846F5F9E509C551F8B0E682B66B8D53D01B55BBF96C44",
    "Outside reader test account (prerelease): account token.");

// Manual card entry
inline constexpr UrlSetting cardRefBaseUrl =
    urlSetting("card_ref_base_url", "", true, "Card-reference service; by default `https://<payments host>`.");
// Like the backend hosts, these feed only a run-time default, since cardRefBaseUrl's built-in text
// is empty.
inline constexpr TextSetting paymentsHostRelease =
    textSetting("payments_host_release", "payments.quillmark.co", "Card-reference host in release mode.");
inline constexpr TextSetting paymentsHostStaging =
    textSetting("payments_host_staging", "payments-staging.quillmark.co", "Card-reference host in staging mode.");
inline constexpr TextSetting paymentsHostDevelopment =
    textSetting("payments_host_development", "payments-dev.quillmark.co", "Card-reference host in development mode.");
inline constexpr IntegerSetting cardRefTimeoutMs =
    integerSetting("card_ref_timeout_ms", 60'000, "Time-out of a card-reference request.");
// Empty built-in text, as with apiBaseUrl: a default comes from the web app hosts below through
// the overload that takes a function.
inline constexpr UrlSetting challengeBaseUrl =
    urlSetting("challenge_base_url", "", true, "Card challenge page; by default `https://<web app host>`.");
inline constexpr TextSetting webAppHostRelease =
    textSetting("web_app_host_release", "app.quillmark.co", "Challenge host in release mode.");
inline constexpr TextSetting webAppHostStaging =
    textSetting("web_app_host_staging", "app-staging.quillmark.co", "Challenge host in staging mode.");
inline constexpr TextSetting webAppHostDevelopment =
    textSetting("web_app_host_development", "app-dev.quillmark.co", "Challenge host in development mode.");
// Empty built-in text again: without a run-time default, an unset value yields an empty QUrl.
inline constexpr UrlSetting deviceDataCollectorUrl =
    urlSetting("device_data_collector_url", "", true,
               "Where the device-data collector posts; by default `https://device-data.quillmark.co/v1/collect`.");
// The lookup skips an empty environment variable or host setting, so only an override set to an
// empty string is returned as a value, and it is still empty.
inline constexpr TextSetting cameraUsageDescription = textSetting(
    "camera_usage_description", "", "Why the app uses the camera; the card scanner is offered only when it is set.");

// Analytics
inline constexpr TextSetting analyticsWriteKey =
    secretSetting("analytics_write_key", "Qm7tPzX4cW2nLs8dHf5rJk3vBy6gTa9e", "Write key of the analytics batches.",
                  "analyticsWriteKey");
// The former key is the camelCase spelling and is read only when analytics_endpoint has no value.
// The two spellings map to different environment variables: QM_ANALYTICS_ENDPOINT and
// QM_ANALYTICSENDPOINT.
inline constexpr UrlSetting analyticsEndpoint =
    urlSetting("analytics_endpoint", "", true, "Where analytics batches go; by default the analytics client's own.",
               "analyticsEndpoint");
// 30000 ms, half the backend and card-reference time-outs.
inline constexpr IntegerSetting analyticsTimeoutMs =
    integerSetting("analytics_timeout_ms", 30'000, "Time-out of an analytics batch's delivery.");
// 64 * 1024 = 65536 bytes.
inline constexpr IntegerSetting analyticsMaxResponseBytes =
    integerSetting("analytics_max_response_bytes", 64 * 1024, "Largest analytics answer taken.");
// An upper-case former key gives the same environment variable as the key, since environmentName
// upper-cases both. The former spelling therefore matters only under the host's settings.
inline constexpr TextSetting analyticsServiceName = textSetting(
    "analytics_service_name", "Analytics", "Title of the analytics hosts in diagnostics.", "ANALYTICS_SERVICE_NAME");

// Offline mode and the simulated reader: benchmarks and tests set these waits to zero.
inline constexpr IntegerSetting stubDelayMs =
    integerSetting("stub_delay_ms", 1'000, "Time a canned answer takes to arrive.");
// Zero is kept, not replaced: toInt("0") succeeds, so setting either wait to 0 gives no delay
// rather than the default.
inline constexpr IntegerSetting readerStepDelayMs =
    integerSetting("reader_step_delay_ms", 100, "Time of each step of the simulated reader's preparation.");

// Support
inline constexpr UrlSetting supportContentBaseUrl =
    urlSetting("support_content_base_url", "https://cdn.quillmark.co/ttp/", true, "Base URL of the support content.",
               "SUPPORT_CONTENT_BASE_URL");
// A Qt resource path, marked by the leading ":/", so by default the package is read from inside
// the application.
inline constexpr TextSetting supportBundledPackage =
    textSetting("support_bundled_package", ":/support.json", "Support package used until one is downloaded.",
                "SUPPORT_BUNDLED_PACKAGE");
// 64 * 1024 * 1024 = 67108864 bytes.
inline constexpr IntegerSetting supportMaxResponseBytes =
    integerSetting("support_max_response_bytes", 64 * 1024 * 1024, "Largest support content answer taken.");
inline constexpr IntegerSetting reachabilityIntervalMs = integerSetting(
    "reachability_interval_ms", 10'000, "Interval of the support reachability probe.", "REACHABILITY_INTERVAL_MS");
// With these defaults, a probe's 5000 ms time-out ends before the next 10000 ms interval begins.
// Nothing here keeps that true when either value is changed.
inline constexpr IntegerSetting reachabilityTimeoutMs = integerSetting(
    "reachability_timeout_ms", 5'000, "Time-out of one support reachability probe.", "REACHABILITY_TIMEOUT_MS");
// Text, not integer: ten digits can pass an int's range, for example 8005550199 > 2147483647.
inline constexpr TextSetting supportPhoneNumber =
    textSetting("support_phone_number", "8005550199", "Support phone number (ten digits are shown formatted).",
                "SUPPORT_PHONE_NUMBER");

// Diagnostics: comma-separated hosts that replace a section's built-in list.
inline constexpr TextSetting diagnosticsHostsApi =
    textSetting("diagnostics_hosts_api", "", "Diagnostics hosts: API.", "DIAGNOSTICS_HOSTS_API");
// Each diagnostics hosts setting is empty by default, so its section keeps its built-in list
// unless one is set. Each is also listed in diagnosticsSections, which diagnosticsHosts searches
// by key.
inline constexpr TextSetting diagnosticsHostsProcessing =
    textSetting("diagnostics_hosts_processing", "", "Diagnostics hosts: Processing.", "DIAGNOSTICS_HOSTS_PROCESSING");
inline constexpr TextSetting diagnosticsHostsAnalytics =
    textSetting("diagnostics_hosts_analytics", "", "Diagnostics hosts: Analytics.", "DIAGNOSTICS_HOSTS_ANALYTICS");
inline constexpr TextSetting diagnosticsHostsApplication = textSetting(
    "diagnostics_hosts_application", "", "Diagnostics hosts: Application.", "DIAGNOSTICS_HOSTS_APPLICATION");
inline constexpr TextSetting diagnosticsHostsCdn =
    textSetting("diagnostics_hosts_cdn", "", "Diagnostics hosts: CDN.", "DIAGNOSTICS_HOSTS_CDN");
inline constexpr TextSetting diagnosticsHostsGraphql =
    textSetting("diagnostics_hosts_graphql", "", "Diagnostics hosts: GraphQL.", "DIAGNOSTICS_HOSTS_GRAPHQL");
inline constexpr TextSetting diagnosticsHostsHubspot =
    textSetting("diagnostics_hosts_hubspot", "", "Diagnostics hosts: HubSpot.", "DIAGNOSTICS_HOSTS_HUBSPOT");
inline constexpr TextSetting diagnosticsHostsFonts =
    textSetting("diagnostics_hosts_fonts", "", "Diagnostics hosts: Fonts.", "DIAGNOSTICS_HOSTS_FONTS");
// diagnosticsHosts finds this one for the section "Fraud", which matches the key, not for the
// description's "Fraud Monitoring".
inline constexpr TextSetting diagnosticsHostsFraud =
    textSetting("diagnostics_hosts_fraud", "", "Diagnostics hosts: Fraud Monitoring.", "DIAGNOSTICS_HOSTS_FRAUD");
// The last declaration: all() must list any added after it, in the same order.
inline constexpr TextSetting diagnosticsHostsUx =
    textSetting("diagnostics_hosts_ux", "", "Diagnostics hosts: User Experience.", "DIAGNOSTICS_HOSTS_UX");

// Every declaration above, in order.
std::span<const SettingDeclaration> all();

// The hosts setting of a diagnostics section by its key ("API", "CDN", …); nullptr for another key.
const TextSetting* diagnosticsHosts(QStringView section);

} // namespace QM::Core::SettingsTable
