/*
 * Holds the parts of APIError that need more than its header. These map decoding failures, build
 * the not-given failure, decide whether an outcome is unknown, and name, describe and compare
 * errors. Every method reads the one variant value_, either through std::visit or through the
 * typed payload accessors, which return null for any other case. An unreadable date becomes an
 * unknown error with a fixed domain, and isOutcomeUnknown recognises that same domain, so both
 * must keep using the one constant.
 */
#include "API/APIError.h"

#include "API/Namespace.h"
#include "API/Pipeline/JsonDates.h"
#include "Core/Log.h"
#include "Core/Unimplemented.h"

namespace QM::API {

namespace {

// The domain of an unreadable date in an answer.
constexpr const char* dateDecodingDomain = "DateDecodingError";

} // namespace

APIError APIError::from(const DecodingError& error) {
    // An unreadable date becomes an unknown error with code 0, carrying the date's own
    // description.
    if (const auto date = DateDecodingError::from(error))
        return unknown(UnderlyingError{QString::fromLatin1(dateDecodingDomain), 0, date->description(), std::nullopt});
    return decoding(error);
}

APIError APIError::notGiven(const QString& endpoint) {
    // Reported first, then returned as OperationNotImplementedError, so callers see a network
    // failure with that endpoint's message.
    Unimplemented::report(endpoint);
    return network(NetworkError{QNetworkReply::OperationNotImplementedError, Unimplemented::message(endpoint)});
}

bool NetworkError::mayHaveArrived() const {
    // The listed codes fail before a connection exists. Every other code, a time-out or a remote
    // close for example, counts as possibly arrived.
    switch (code) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyAuthenticationRequiredError: return false;
    default: return true;
    }
}

bool APIError::isOutcomeUnknown() const {
    // A network case is decided by mayHaveArrived alone.
    if (const auto* network = networkError()) return network->mayHaveArrived();
    if (const auto* processor = processorError()) {
        const auto* underlying = processor->underlyingError();
        // A processor case is unknown on an invalid completion, a missing value, or an underlying
        // error that itself reports unknown.
        return processor->isInvalidCompletion() || processor->isMissingValue() ||
               (underlying && underlying->isOutcomeUnknown());
    }
    // A decoding error means an answer came but could not be read, so the outcome is unknown.
    if (decodingError()) return true;
    const auto* unknown = unknownError();
    // The date domain written by from(DecodingError) is matched here. Every case not checked above
    // has no unknown payload and so ends false.
    return unknown && (unknown->domain == QLatin1String(dateDecodingDomain) || unknown->isOutcomeUnknown());
}

APIError::Kind APIError::kind() const {
    return std::visit(
        [](const auto& v) -> Kind {
            using V = std::decay_t<decltype(v)>;
            // The Kind alternative holds its own case. Each payload struct maps to its Kind, and
            // the last else can only be Processor.
            if constexpr (std::is_same_v<V, Kind>) return v;
            else if constexpr (std::is_same_v<V, Decoding>) return Kind::decoding;
            else if constexpr (std::is_same_v<V, Encoding>) return Kind::encoding;
            else if constexpr (std::is_same_v<V, LoginProviderFailed>) return Kind::loginProvider;
            else if constexpr (std::is_same_v<V, Network>) return Kind::network;
            else if constexpr (std::is_same_v<V, Response>) return Kind::response;
            else if constexpr (std::is_same_v<V, Unknown>) return Kind::unknown;
            else return Kind::processor;
        },
        value_);
}

QString description(APIError::Kind kind) {
    switch (kind) {
    case APIError::Kind::decoding: return QStringLiteral("decoding");
    case APIError::Kind::encoding: return QStringLiteral("encoding");
    case APIError::Kind::loginProvider: return QStringLiteral("loginProvider");
    case APIError::Kind::network: return QStringLiteral("network");
    case APIError::Kind::response: return QStringLiteral("response");
    case APIError::Kind::unknown: return QStringLiteral("unknown");
    case APIError::Kind::processor: return QStringLiteral("processor");
    case APIError::Kind::missingSessionToken: return QStringLiteral("missingSessionToken");
    case APIError::Kind::noCredentials: return QStringLiteral("noCredentials");
    case APIError::Kind::unexpectedResponse: return QStringLiteral("unexpectedResponse");
    case APIError::Kind::notAuthorized: return QStringLiteral("notAuthorized");
    case APIError::Kind::forbidden: return QStringLiteral("forbidden");
    }
    // Reached only for a value outside the enum.
    return {};
}

QString APIError::description() const {
    // Example: a network error with code 5 gives "network(5: " plus the quoted message and ")".
    const QString name = QM::API::description(kind());
    const auto wrap = [&](const QString& payload) { return name + QLatin1Char('(') + payload + QLatin1Char(')'); };
    // Every text here may come from outside (an answer, a login provider, a device): quoted, escaped and cut,
    // and put in by one `arg`, so that a value's own "%3" stays text.
    const auto underlying = [](const UnderlyingError& e) {
        return QStringLiteral("%1 %2: %3")
            .arg(Log::outside(e.domain), QString::number(e.code), Log::outside(e.localizedDescription));
    };
    // A decoding error is the kit's own text, each value from the answer in it quoted already.
    if (const auto* e = decodingError()) return wrap(Log::oneLine(e->description(), 400));
    if (const auto* e = encodingError()) return wrap(Log::outside(e->message));
    if (const auto* e = loginProviderError()) return wrap(underlying(*e));
    if (const auto* e = networkError())
        return wrap(QStringLiteral("%1: %2").arg(QString::number(int(e->code)), Log::outside(e->message)));
    // Response and processor errors supply their own text.
    if (const auto* e = responseError()) return wrap(e->text());
    if (const auto* e = unknownError()) return wrap(underlying(*e));
    if (const auto* e = processorError()) return wrap(e->description());
    // The Kind-only cases have no payload, so the bare name is used, such as "forbidden".
    return name;
}

bool operator==(const APIError& a, const APIError& b) {
    // Matching indexes mean b holds the same case, so each b accessor below is non-null when it is
    // dereferenced.
    if (a.value_.index() != b.value_.index()) return false;
    // Only the localized description counts here, so two errors that differ only in domain or code
    // compare equal.
    if (const auto* e = a.loginProviderError())
        return e->localizedDescription == b.loginProviderError()->localizedDescription;
    if (const auto* e = a.unknownError()) return e->localizedDescription == b.unknownError()->localizedDescription;
    if (const auto* e = a.decodingError()) return *e == *b.decodingError();
    if (const auto* e = a.encodingError()) return *e == *b.encodingError();
    if (const auto* e = a.networkError()) return *e == *b.networkError();
    if (const auto* e = a.responseError()) return *e == *b.responseError();
    if (const auto* e = a.processorError()) return *e == *b.processorError();
    // Only the Kind alternative is left, and both sides hold it.
    return std::get<APIError::Kind>(a.value_) == std::get<APIError::Kind>(b.value_);
}

} // namespace QM::API
