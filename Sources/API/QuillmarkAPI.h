#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <Quillmark/Login.h>
#include <Quillmark/Mode.h>
#include <Quillmark/ResponseProvider.h>

#include "API/APIError.h"
#include "API/Models/LoginEntryPoint.h"
#include "API/Models/LoginResponse.h"
#include "API/Namespace.h"
#include "API/Pipeline/ResponseDecoding.h"
#include "API/Routes/Request.h"
#include "API/Routes/Resource.h"
#include "Core/Lifetime.h"
#include "Core/Protected.h"
#include "Core/Secret.h"
#include "Core/Subject.h"

namespace QM::API {

// The header fields the client writes.
enum class HTTPHeaderField { accept, authorization, contentType, subscriptionKey, userAgent };
QByteArray headerName(HTTPHeaderField field);

// The kit's one client of the backend: fixed headers with the subscription
// key, login through the host's login provider, the bearer token and its
// renewal, and the typed request operation. Everything runs on the thread
// that made it (the main thread); the bearer token may be read from anywhere.
// Made with make() so that running calls keep the client alive.
class QuillmarkAPI : public std::enable_shared_from_this<QuillmarkAPI> {
public:
    static std::shared_ptr<QuillmarkAPI> make(const QString& subscriptionKey, Mode mode,
                                              ResponseProvider responseProvider, bool throwExceptions,
                                              std::optional<QString> bearerToken, LoginProvider loginProvider);
    ~QuillmarkAPI();
    QuillmarkAPI(const QuillmarkAPI&) = delete;
    QuillmarkAPI& operator=(const QuillmarkAPI&) = delete;

    // Asks the login provider for a credential, posts the token login and keeps
    // the access token of a successful login. Never throws. The login request is
    // abandoned when `lifetime` ends (see request).
    QCoro::Task<Result<LoginResponse, APIError>> performLogin(LoginReason reason, LoginEntryPoint entryPoint,
                                                              std::shared_ptr<Lifetime> lifetime = nullptr);

    // The typed backend call: T is the route's model (or a QList of it). A read that
    // nobody waits for once `lifetime` ends passes it: the request is then abandoned
    // with a network error. Requests that change something never do.
    template <class T>
    QCoro::Task<Result<T, APIError>> request(Resource resource, std::shared_ptr<Lifetime> lifetime = nullptr) {
        auto keepAlive = weak_from_this().lock();
        // Named, not a temporary inside the co_await: GCC 12 destroys such temporaries twice.
        Request built{mode_, std::move(resource)};
        auto sending = send(std::move(built), std::move(lifetime));
        const auto raw = co_await std::move(sending);
        if (!raw.isSuccess()) co_return Result<T, APIError>::failure(raw.error());
        co_return decode<T>(raw.value());
    }

    // The token every route but the login sends.
    std::optional<Secret> bearerToken() const { return bearerToken_.get(); }

    const Mode& mode() const { return mode_; }
    const ResponseProvider& responseProvider() const { return responseProvider_; }
    bool throwExceptions() const { return throwExceptions_; }
    // The fixed headers sent with every request (the subscription key among them).
    const QList<std::pair<QByteArray, QByteArray>>& fixedHeaders() const { return fixedHeaders_; }
    // The backend this client reaches and as whom: its mode, base URL, subscription key and the
    // user of the login whose token it holds. Two clients that give the same can stand in for each
    // other; a client with no such login yet (a host's token) stands in for no other.
    QString backend() const;

    // Set by the Tap to Pay flow once it registered the client for the foreground notification.
    bool notificationsInitialized() const { return notificationsInitialized_; }
    void setNotificationsInitialized(bool value) { notificationsInitialized_ = value; }

    // Registers for the application's return to the foreground; each such
    // notification starts a login with reason timer whose result only changes the token.
    void observeWillEnterForeground();
    void performLoginFromApplicationNotification();
    static const QString& willEnterForegroundNotification();

    // The answer as it arrived, before decoding.
    struct RawResponse {
        int statusCode = 0;
        QByteArray body;
    };

    // The route's answer as it arrived, before decoding (what `request` decodes).
    QCoro::Task<Result<RawResponse, APIError>> requestRaw(Resource resource,
                                                          std::shared_ptr<Lifetime> lifetime = nullptr) {
        Request built{mode_, std::move(resource)};
        return send(std::move(built), std::move(lifetime));
    }

    // Decodes an envelope of T (see decodeResponse).
    template <class T>
    static Result<T, APIError> decode(const RawResponse& raw) {
        return decodeResponse<T>(raw.body);
    }

private:
    QuillmarkAPI(const QString& subscriptionKey, Mode mode, ResponseProvider responseProvider, bool throwExceptions,
                 std::optional<QString> bearerToken, LoginProvider loginProvider);

    // Steps up to the status check: build, authorize, send, renew the token.
    QCoro::Task<Result<RawResponse, APIError>> send(Request request, std::shared_ptr<Lifetime> lifetime);
    void renewToken(const QByteArray& headerValue);
    void logFailure(ResourceID id, const QString& what) const;

    Mode mode_;
    ResponseProvider responseProvider_;
    bool throwExceptions_;
    LoginProvider loginProvider_;
    Protected<std::optional<Secret>> bearerToken_;
    // Logins in the order they started, and the latest whose token is held (the main thread's).
    std::uint64_t loginsStarted_ = 0;
    std::uint64_t loginApplied_ = 0;
    // The user of the login whose token is held, when its answer named one.
    std::optional<qint64> loginUser_;
    bool notificationsInitialized_ = false;
    QList<std::pair<QByteArray, QByteArray>> fixedHeaders_;
    // Read once: a settings lookup may read the host's settings file, too slow for every request.
    QUrl baseURL_;
    qint64 maxResponseBytes_;
    // Every request starts as this one: the fixed headers and the time-out.
    QNetworkRequest prototype_;
    bool stubbing_ = false;
    Subscription foregroundObserver_;
};

} // namespace QM::API
