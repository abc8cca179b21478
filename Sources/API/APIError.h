#pragma once

#include <optional>

#include <QMetaType>

#include <variant>

#include <QNetworkReply>
#include <QString>

#include "API/Namespace.h"
#include "API/Pipeline/ResponseError.h"
#include "API/Processor/ProcessorError.h"
#include "API/Processor/UnderlyingError.h"
#include "Core/Json.h"

namespace QM::API {

// A transport failure: the network reply's error code and its text.
struct NetworkError {
    QNetworkReply::NetworkError code = QNetworkReply::UnknownNetworkError;
    QString message;

    // The request may have reached the server: the connection opened (refused, unknown host,
    // failed TLS or proxy are the only failures before it does).
    bool mayHaveArrived() const;
    friend bool operator==(const NetworkError&, const NetworkError&) = default;
};

// A request body that could not be written.
struct EncodingError {
    QString message;
    friend bool operator==(const EncodingError&, const EncodingError&) = default;
};

// The one error of every backend call and every processor operation.
class APIError {
public:
    enum class Kind {
        decoding,
        encoding,
        loginProvider,
        network,
        response,
        unknown,
        processor,
        missingSessionToken,
        noCredentials,
        unexpectedResponse,
        notAuthorized,
        forbidden,
    };

    static APIError decoding(DecodingError error) { return APIError(Decoding{std::move(error)}); }
    static APIError encoding(EncodingError error) { return APIError(Encoding{std::move(error)}); }
    static APIError loginProvider(UnderlyingError error) { return APIError(LoginProviderFailed{std::move(error)}); }
    static APIError network(NetworkError error) { return APIError(Network{std::move(error)}); }
    static APIError response(ResponseError error) { return APIError(Response{std::move(error)}); }
    static APIError unknown(UnderlyingError error) { return APIError(Unknown{std::move(error)}); }
    static APIError processor(ProcessorError error) { return APIError(Processor{std::move(error)}); }
    static APIError missingSessionToken() { return APIError(Kind::missingSessionToken); }
    static APIError noCredentials() { return APIError(Kind::noCredentials); }
    static APIError unexpectedResponse() { return APIError(Kind::unexpectedResponse); }
    static APIError notAuthorized() { return APIError(Kind::notAuthorized); }
    static APIError forbidden() { return APIError(Kind::forbidden); }
    // A call to a client the environment was never given: reported by the endpoint's name, then
    // failed as a request that never went out.
    static APIError notGiven(const QString& endpoint);

    // The mapping of every failure the pipeline meets: an unreadable date
    // becomes unknown, any other decoding problem decoding.
    static APIError from(const DecodingError& error);
    static APIError from(const NetworkError& error) { return network(error); }
    static APIError from(const EncodingError& error) { return encoding(error); }
    static APIError from(const ProcessorError& error) { return processor(error); }
    static APIError from(const APIError& error) { return error; }

    Kind kind() const;

    const DecodingError* decodingError() const { return payload<Decoding>(); }
    const EncodingError* encodingError() const { return payload<Encoding>(); }
    const UnderlyingError* loginProviderError() const { return payload<LoginProviderFailed>(); }
    const NetworkError* networkError() const { return payload<Network>(); }
    const ResponseError* responseError() const { return payload<Response>(); }
    const UnderlyingError* unknownError() const { return payload<Unknown>(); }
    const ProcessorError* processorError() const { return payload<Processor>(); }

    // The request may have been carried out, but no answer says whether: the connection dropped
    // after it opened, the time-out passed, the answer came cut short or garbled, a processor
    // answered without an outcome, or a charge was answered with a server error. A refusal, and a
    // request that never left (refused connection, unknown host, failed TLS or proxy, nothing to
    // send it with), are not.
    bool isOutcomeUnknown() const;

    // "caseName(payload)" for action descriptions and log lines; carries no secrets.
    QString description() const;

    // Same case and, for login-provider and unknown errors, the same
    // localized description; other payloads compare whole.
    friend bool operator==(const APIError& a, const APIError& b);

private:
    struct Decoding {
        DecodingError value;
    };
    struct Encoding {
        EncodingError value;
    };
    struct LoginProviderFailed {
        UnderlyingError value;
    };
    struct Network {
        NetworkError value;
    };
    struct Response {
        ResponseError value;
    };
    struct Unknown {
        UnderlyingError value;
    };
    struct Processor {
        ProcessorError value;
    };

    using Value = std::variant<Kind, Decoding, Encoding, LoginProviderFailed, Network, Response, Unknown, Processor>;

    explicit APIError(Value value) : value_(std::move(value)) {}
    explicit APIError(Kind kind) : value_(kind) {}

    template <class T>
    const decltype(T::value)* payload() const {
        const auto* p = std::get_if<T>(&value_);
        return p ? &p->value : nullptr;
    }

    Value value_;
};

QString description(APIError::Kind kind);

} // namespace QM::API

// Tests carry errors in data tables; declared here once so every user sees the same declaration.
Q_DECLARE_METATYPE(QM::API::APIError)
Q_DECLARE_METATYPE(std::optional<QM::API::APIError>)
