#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include <Quillmark/Login.h>
#include <Quillmark/Mode.h>

#include "API/Namespace.h"
#include "API/QuillmarkAPI.h"
#include "Core/Unimplemented.h"

namespace QM::API {

// The backend as the domain reaches it: a route in, its raw answer or an error out, the login
// and the session token. The live value runs over the kit's client; a test answers routes
// itself. An endpoint left unset reports itself by name and fails: a forgotten dependency
// never reaches a server.
struct BackendClient {
    using RawResponse = QuillmarkAPI::RawResponse;
    using Send = std::function<QCoro::Task<Result<RawResponse, APIError>>(Resource, std::shared_ptr<Lifetime>)>;
    using Login = std::function<QCoro::Task<Result<LoginResponse, APIError>>(LoginReason, LoginEntryPoint,
                                                                             std::shared_ptr<Lifetime>)>;

    // A read that nobody waits for once `lifetime` ends may be abandoned with a network error.
    Send send = unimplementedSend();
    // Asks the host for a credential, posts the token login and keeps the token of a success.
    Login login = unimplementedLogin();
    std::function<std::optional<Secret>()> bearerToken = [] {
        Unimplemented::report(QStringLiteral("BackendClient.bearerToken"));
        return std::optional<Secret>();
    };
    std::function<Mode()> mode = [] {
        Unimplemented::report(QStringLiteral("BackendClient.mode"));
        return Mode::release();
    };
    // The backend reached and as whose subscription (see QuillmarkAPI::backend): clients that give
    // the same can stand in for each other.
    std::function<QString()> backend = [] {
        Unimplemented::report(QStringLiteral("BackendClient.backend"));
        return QString();
    };
    // From now on each return of the application to the foreground logs in again for the token;
    // a second call adds nothing.
    std::function<void()> refreshOnForeground = [] {
        Unimplemented::report(QStringLiteral("BackendClient.refreshOnForeground"));
    };

    // The typed call: T is the route's model (or a QList of it).
    template <class T>
    QCoro::Task<Result<T, APIError>> request(Resource resource, std::shared_ptr<Lifetime> lifetime = nullptr) const {
        return decoded<T>(send(std::move(resource), std::move(lifetime)), false);
    }
    // The typed call of a route that moves or records money (a sale's creation or record, a
    // refund, a cancel): its success counts only under a 2xx status.
    template <class T>
    QCoro::Task<Result<T, APIError>> requestStrictly(Resource resource,
                                                     std::shared_ptr<Lifetime> lifetime = nullptr) const {
        return decoded<T>(send(std::move(resource), std::move(lifetime)), true);
    }

    static BackendClient live(std::shared_ptr<QuillmarkAPI> api);

private:
    // Static: the answer is decoded after the client that sent it may have gone.
    template <class T>
    static QCoro::Task<Result<T, APIError>> decoded(QCoro::Task<Result<RawResponse, APIError>> sending,
                                                    bool successStatusOnly) {
        const auto raw = co_await std::move(sending);
        if (!raw.isSuccess()) co_return Result<T, APIError>::failure(raw.error());
        if (successStatusOnly) co_return decodeResponse<T>(raw.value().statusCode, raw.value().body);
        co_return QuillmarkAPI::decode<T>(raw.value());
    }

    static Send unimplementedSend();
    static Login unimplementedLogin();
};

} // namespace QM::API
