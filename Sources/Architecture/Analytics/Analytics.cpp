/*
 * Turns the kit's analytics events into calls on one AnalyticsClient and into public
 * notifications. shared builds a single wrapper whose client is configured from the settings.
 * identify and reset keep the merchant's identity under a mutex, since tracks also come from
 * processor threads. track filters out cancelled card reads and builds the properties: build
 * details, connectivity and identity, then the event's own fields. It sends them under the event's
 * name and posts the event's notification, with the properties as user info only for events that
 * carry a payload. processorAnalytics gives lower layers hooks that feed the shared wrapper.
 */
#include "Architecture/Analytics/Analytics.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QNetworkInformation>
#include <QThread>

#include <Quillmark/QM.h>

#include "Architecture/Namespace.h"
#include "Core/Json.h"
#include "Core/JsonDecimalMarker.h"
#include "Core/Log.h"
#include "Core/Network/PipelineSender.h"
#include "Core/NotificationCenter.h"
#include "Core/Overloaded.h"
#include "Core/SettingsTable.h"
#include "Platform/AnalyticsClient/AnalyticsClient.h"

namespace QM::Architecture {

namespace {

// True when a network-information instance exists to read from. Only on the application's main
// thread does it try to load the default backend; on other threads, or before an application
// object exists, it only reports whether one was already loaded.
bool reachabilityAvailable() {
    // The notifier lives on the main thread; elsewhere, or without a backend, it is absent.
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread()) {
        return QNetworkInformation::instance() != nullptr;
    }
    if (QNetworkInformation::instance()) return true;
    // Both the load's result and the instance are checked before reporting true.
    return QNetworkInformation::loadDefaultBackend() && QNetworkInformation::instance();
}

// Lower-case names for each reachability level; a value outside the listed cases falls through to
// "unknown".
QString reachabilityText(QNetworkInformation::Reachability reachability) {
    switch (reachability) {
    case QNetworkInformation::Reachability::Unknown: return QStringLiteral("unknown");
    case QNetworkInformation::Reachability::Disconnected: return QStringLiteral("disconnected");
    case QNetworkInformation::Reachability::Local: return QStringLiteral("local");
    case QNetworkInformation::Reachability::Site: return QStringLiteral("site");
    case QNetworkInformation::Reachability::Online: return QStringLiteral("online");
    }
    return QStringLiteral("unknown");
}

// The contact kind's case name, or "none" when the receipt had no contact.
QString contactText(const std::optional<ReceiptContactInfo>& contact) {
    return contact ? contact->caseName() : QStringLiteral("none");
}

// Shared by ViewedScreen and ScreenTimerWarning; without a measured time no duration key is
// written, rather than a zero.
void addScreen(QJsonObject& properties, const TrackedScreen& screen, const std::optional<double>& seconds) {
    properties.insert(QStringLiteral("screen"), screen.description());
    if (seconds) properties.insert(QStringLiteral("duration"), *seconds);
}

// Notification user info: decimals become their exact text, nested objects maps.
QVariantMap userInfo(const QJsonObject& properties) {
    // Builds the notification's user info key by key; arrays and plain values go through
    // QJsonValue::toVariant, while decimals and objects are handled first.
    QVariantMap map;
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        const QJsonValue value = it.value();
        // Checked first: a marked decimal is stored as its exact text instead of being converted
        // by toVariant.
        if (const auto decimal = JsonDecimalMarker::textOf(value)) {
            map.insert(it.key(), *decimal);
            continue;
        }
        if (value.isObject()) {
            // Nested objects recurse, so decimals at any depth also become text.
            map.insert(it.key(), userInfo(value.toObject()));
        } else {
            map.insert(it.key(), value.toVariant());
        }
    }
    return map;
}

} // namespace

// Read fresh on each call; shared calls it only once, so later changes to these settings do not
// reach the shared client.
AnalyticsClient::Configuration Analytics::sharedClientConfiguration() {
    AnalyticsClient::Configuration configuration;
    configuration.writeKey = SettingsTable::analyticsWriteKey.value();
    // The batches carry the write key: a release build sends them over https only.
    configuration.endpoint = SettingsTable::analyticsEndpoint.value(Mode::detect().isRelease());
    configuration.trackApplicationLifecycleEvents = true;
    configuration.flushAt = 1;
    configuration.flushInterval = std::chrono::milliseconds(1000);
    configuration.log = [](const QString& line) { Log::shared().log(line, Log::Severity::debug); };
    configuration.serialize = [](const QJsonObject& object) { return Json::serialize(object); };
    // The service's answer is a status; its body is not read.
    configuration.send = PipelineSender::make(SettingsTable::analyticsMaxResponseBytes.value());
    configuration.timeout = std::chrono::milliseconds(SettingsTable::analyticsTimeoutMs.value());
    return configuration;
}

Analytics& Analytics::shared() {
    // A function-local static, built once on first use, including first use through the processor
    // hooks.
    static Analytics instance(std::make_unique<AnalyticsClient>(sharedClientConfiguration()));
    return instance;
}

// Called for its effect only: made on the main thread, it loads the default reachability backend,
// so connectivity can find an instance later.
Analytics::Analytics(std::unique_ptr<AnalyticsClient> client) : client_(std::move(client)) { reachabilityAvailable(); }

Analytics::~Analytics() = default;

void Analytics::identify(const QString& id, const Mode& mode, const QString& email) {
    {
        // Stored before the client is told, and the lock is released before calling out, so the
        // client never runs under the mutex.
        std::lock_guard lock(mutex_);
        identity_ = Identity{id, mode, email};
    }
    client_->identify(id, QVariantMap{{QStringLiteral("userId"), id},
                                      {QStringLiteral("email"), email},
                                      {QStringLiteral("environment"), mode.description()}});
}

void Analytics::reset() {
    {
        std::lock_guard lock(mutex_);
        // Cleared before the client resets, so events tracked afterwards carry no identity fields.
        identity_.reset();
    }
    client_->reset();
}

std::optional<Analytics::Identity> Analytics::identity() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so callers read it without holding the lock.
    return identity_;
}

QStringList Analytics::recentLogLines() {
    const auto entries = Log::shared().entries();
    QStringList lines;
    // Starts ten entries from the end, or at zero when there are fewer: with 25 entries, entries
    // 15 through 24 are taken; with 3, all of them.
    for (qsizetype i = std::max<qsizetype>(0, entries.size() - 10); i < entries.size(); ++i) {
        lines << QStringLiteral("[") + Log::formatDate(entries[i].date) + QStringLiteral("] ") + entries[i].line;
    }
    return lines;
}

QJsonObject Analytics::connectivity() const {
    auto* information = QNetworkInformation::instance();
    // Without a loaded backend both media read false and reachability says the flags are
    // unavailable, so the key set stays the same either way.
    if (!information) {
        return QJsonObject{{QStringLiteral("wifi"), false},
                           {QStringLiteral("cellular"), false},
                           {QStringLiteral("reachability"), QStringLiteral("flags unavailable")}};
    }
    // wifi and cellular are each true only for that exact transport medium; any other medium gives
    // false for both.
    const auto medium = information->transportMedium();
    return QJsonObject{{QStringLiteral("wifi"), medium == QNetworkInformation::TransportMedium::WiFi},
                       {QStringLiteral("cellular"), medium == QNetworkInformation::TransportMedium::Cellular},
                       {QStringLiteral("reachability"), reachabilityText(information->reachability())}};
}

QJsonObject Analytics::properties(const AnalyticsEvent& event) const {
    // Joined once up front, although only the error, decline and timer-warning cases insert them.
    const QString logs = recentLogLines().join(QLatin1Char('\n'));
    // Every event starts from these keys; identity fields are added only between identify and
    // reset.
    QJsonObject p{{QStringLiteral("version"), QM::version()},
                  {QStringLiteral("build"), QM::build()},
                  {QStringLiteral("connectivity"), connectivity()}};
    if (auto identity = this->identity()) {
        p.insert(QStringLiteral("userId"), identity->id);
        p.insert(QStringLiteral("email"), identity->email);
        p.insert(QStringLiteral("environment"), identity->mode.description());
    }
    using namespace AnalyticsEvents;
    // Each payload event adds its own keys; the final generic lambda leaves payload-free events
    // with the base keys only. SomethingWentWrong writes its plain string as "screen", while the
    // screen events write a TrackedScreen description.
    std::visit(
        overloaded{
            [&](const VisitedTransactions& e) { p.insert(QStringLiteral("empty"), e.isEmpty); },
            [&](const TappedCharge& e) { p.insert(QStringLiteral("amount"), e.amount.toJson()); },
            [&](const TappedSendReceipt& e) { p.insert(QStringLiteral("type"), contactText(e.contact)); },
            [&](const TappedSendAnotherReceipt& e) { p.insert(QStringLiteral("type"), contactText(e.contact)); },
            [&](const SomethingWentWrong& e) { p.insert(QStringLiteral("screen"), e.screen); },
            [&](const InternalError& e) {
                p.insert(QStringLiteral("error"), e.error.localizedDescription);
                p.insert(QStringLiteral("description"), e.error.description);
                // The location reads as file:line, e.g. "Reader.cpp:42".
                p.insert(QStringLiteral("location"), e.filename + QLatin1Char(':') + QString::number(e.line));
                p.insert(QStringLiteral("logs"), logs);
            },
            [&](const TransactionDeclined& e) {
                // An absent message is sent as an empty string, keeping the key present.
                p.insert(QStringLiteral("message"), e.code.message().value_or(QString()));
                p.insert(QStringLiteral("code"), e.code.rawValue());
                // The processor name is one of two fixed strings, chosen by whether the response
                // code is express.
                p.insert(QStringLiteral("processor"),
                         e.code.isExpress() ? QStringLiteral("worldpay") : QStringLiteral("fiserv"));
                p.insert(QStringLiteral("logs"), logs);
            },
            [&](const ViewedScreen& e) { addScreen(p, e.screen, e.seconds); },
            [&](const ScreenTimerWarning& e) {
                addScreen(p, e.screen, e.seconds);
                p.insert(QStringLiteral("logs"), logs);
            },
            [&](const AddedTip& e) {
                // Tip is derived from the chosen tip kind and the subtotal, and total is their
                // sum: if tipOn gives 3 on a subtotal of 20, total is 23.
                const Decimal tip = e.tipAmount.tipOn(e.amount);
                p.insert(QStringLiteral("subtotal"), e.amount.toJson());
                p.insert(QStringLiteral("tip"), tip.toJson());
                p.insert(QStringLiteral("total"), (e.amount + tip).toJson());
                // Alongside kind, value is the fraction for a percentage, the entered amount for a
                // custom tip, and zero for none.
                std::visit(overloaded{
                               [&](const TipAmount::Percentage& t) {
                                   p.insert(QStringLiteral("kind"), QStringLiteral("percentage"));
                                   p.insert(QStringLiteral("value"), t.fraction.toJson());
                               },
                               [&](const TipAmount::CustomTip& t) {
                                   p.insert(QStringLiteral("kind"), QStringLiteral("custom"));
                                   p.insert(QStringLiteral("value"), t.amount.decimal.toJson());
                               },
                               [&](const TipAmount::None&) {
                                   p.insert(QStringLiteral("kind"), QStringLiteral("none"));
                                   p.insert(QStringLiteral("value"), Decimal(0).toJson());
                               },
                           },
                           e.tipAmount.value());
            },
            [&](const ToggledTips& e) { p.insert(QStringLiteral("new_value"), e.newValue); },
            [&](const ToggledSalexTaxForThisTransaction& e) { p.insert(QStringLiteral("new_value"), e.newValue); },
            [&](const ToggledSalesTax& e) { p.insert(QStringLiteral("new_value"), e.newValue); },
            [&](const ManualCardEntryErrorEvent& e) {
                p.insert(QStringLiteral("error"), e.error.localizedDescription());
                p.insert(QStringLiteral("description"), e.error.description());
                p.insert(QStringLiteral("logs"), logs);
            },
            [&](const ManualCardEntryScanner& e) {
                // Scanned strings become a JSON array in the same order.
                p.insert(QStringLiteral("scanned"), QJsonArray::fromStringList(e.scanned));
            },
            [](const auto&) {},
        },
        event);
    return p;
}

ProcessorAnalytics Analytics::processorAnalytics() {
    ProcessorAnalytics hooks;
    // Each hook goes through shared(), so the first report creates the shared wrapper if nothing
    // else has.
    hooks.internalError = [](const InternalErrorReport& report) {
        shared().track(AnalyticsEvents::InternalError{
            AnalyticsError::from(report.localizedDescription, report.description), report.file, report.line});
    };
    hooks.transactionDeclined = [](const ProcessorResponseCode& code) {
        shared().track(AnalyticsEvents::TransactionDeclined{code});
    };
    return hooks;
}

void Analytics::track(const AnalyticsEvent& event) {
    // Only InternalError is filtered: a plain cancelled read is dropped, and a processor error
    // that wraps one is tracked as ReadCancelled instead, which carries no payload.
    if (const auto* internal = std::get_if<AnalyticsEvents::InternalError>(&event)) {
        // A cancelled card read is the payer's choice, not a fault of the kit.
        if (internal->error.isCancelledRead) return;
        if (internal->error.wrapsCancelledRead) {
            track(AnalyticsEvents::ReadCancelled{});
            return;
        }
    }
    // Built once and used for both the client and the notification, so both see the same values.
    const QJsonObject properties = this->properties(event);
    client_->track(eventName(event), properties);
    // Events without a payload post an empty map, even though the client still gets their base
    // properties.
    NotificationCenter::defaultCenter().post(notificationName(event),
                                             hasPayload(event) ? userInfo(properties) : QVariantMap());
}

} // namespace QM::Architecture
