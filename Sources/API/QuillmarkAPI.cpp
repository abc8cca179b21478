/*
 * Implements the API client. The client holds the fixed request headers, the bearer token and,
 * when stubbing is configured, the process-wide stub registry. send() builds each request, adds
 * the token, sends it either to the network or to a canned stub answer, renews the token from any
 * answer, and turns size, transport and 401/403 failures into APIError. performLogin() asks the
 * login provider for a credential, sends the token login through the same request path, and keeps
 * the token of the most recently started login. Logins are also started by a foreground
 * notification, through a weak reference, so the observer never keeps the client alive.
 */
#include "API/QuillmarkAPI.h"

#include "Core/ApplicationState.h"
#include "Core/HostCall.h"

#include <QNetworkReply>

#include <Quillmark/QM.h>

#include "API/Namespace.h"
#include "API/Stubbing/StubProvider.h"
#include "API/Stubbing/Stubber.h"
#include "Core/Log.h"
#include "Core/Network/HttpExchange.h"
#include "Core/Network/NetworkAccess.h"
#include "Core/NotificationCenter.h"
#include "Core/Overloaded.h"
#include "Core/SettingsTable.h"

namespace QM::API {

namespace {

// A task that runs a login whose only lasting effect is the token.
QCoro::Task<> refreshInBackground(std::shared_ptr<QuillmarkAPI> api) {
    // The result is dropped; the only thing that lasts is the token and user that performLogin
    // stores.
    co_await api->performLogin(LoginReason::timer, LoginEntryPoint::tapToPay);
}

} // namespace

// Maps each header field to its wire name. A value outside the enum gives an empty name.
QByteArray headerName(HTTPHeaderField field) {
    switch (field) {
    case HTTPHeaderField::accept: return "Accept";
    case HTTPHeaderField::authorization: return "Authorization";
    case HTTPHeaderField::contentType: return "Content-Type";
    case HTTPHeaderField::subscriptionKey: return "Ocp-Apim-Subscription-Key";
    case HTTPHeaderField::userAgent: return "User-Agent";
    }
    return {};
}

// weak_from_this() is used throughout, so a client must be owned by a shared_ptr; make() builds it
// that way.
std::shared_ptr<QuillmarkAPI> QuillmarkAPI::make(const QString& subscriptionKey, Mode mode,
                                                 ResponseProvider responseProvider, bool throwExceptions,
                                                 std::optional<QString> bearerToken, LoginProvider loginProvider) {
    return std::shared_ptr<QuillmarkAPI>(new QuillmarkAPI(subscriptionKey, std::move(mode), std::move(responseProvider),
                                                          throwExceptions, std::move(bearerToken),
                                                          std::move(loginProvider)));
}

QuillmarkAPI::QuillmarkAPI(const QString& subscriptionKey, Mode mode, ResponseProvider responseProvider,
                           bool throwExceptions, std::optional<QString> bearerToken, LoginProvider loginProvider)
    : mode_(std::move(mode)), responseProvider_(std::move(responseProvider)), throwExceptions_(throwExceptions),
      loginProvider_(std::move(loginProvider)), baseURL_(mode_.tapToPayServiceURL()),
      // Answers larger than this are refused rather than held in memory.
      maxResponseBytes_(SettingsTable::apiMaxResponseBytes.value()) {
    // Kept as a list as well as copied into the prototype, because backend() reads the
    // subscription key back from it.
    fixedHeaders_ = {
        {headerName(HTTPHeaderField::accept), "application/json"},
        {headerName(HTTPHeaderField::contentType), "application/json"},
        {headerName(HTTPHeaderField::userAgent), userAgent().toUtf8()},
        {headerName(HTTPHeaderField::subscriptionKey), subscriptionKey.toUtf8()},
    };
    for (const auto& [name, value] : fixedHeaders_) prototype_.setRawHeader(name, value);
    // Every request copies the prototype, so these headers and the transfer timeout apply to all
    // routes.
    prototype_.setTransferTimeout(SettingsTable::apiTimeoutMs.value());

    // Which canned set, if any, answers this client's requests.
    std::optional<Stubs> installed;
    std::visit(overloaded{
                   [&](const ResponseProvider::StubsOnly& p) {
                       // In StubsOnly mode every stubbed route is answered from the set; an empty
                       // set installs no stubber at all.
                       if (!p.stubs.isEmpty()) installed = p.stubs;
                   },
                   [&](const ResponseProvider::Hybrid& p) {
                       if (p.stubs.isEmpty()) return;
                       // Logins go to the backend; the other stubbed routes do not.
                       auto map = StubsAccess::stubs(p.stubs);
                       // With the login route removed, StubProvider has no answer for logins, so
                       // send() puts them on the network.
                       map.erase(ResourceID::tokenLogin);
                       installed = StubsAccess::make(std::move(map));
                   },
                   [](const auto&) {},
               },
               responseProvider_.kind);
    if (installed) {
        Stubber::setCurrent(std::make_shared<Stubber>(*installed));
        // send() consults StubProvider only while this flag is set.
        stubbing_ = true;
    }
    // A token given at construction lets requests carry one before any login has run.
    if (bearerToken)
        bearerToken_.withLock([&](std::optional<Secret>& token) { token = Secret(std::move(*bearerToken)); });
}

QuillmarkAPI::~QuillmarkAPI() {
    // The registry is process-wide: the end of any client clears it.
    Stubber::setCurrent(nullptr);
    // After cancelling, no further foreground notification reaches this client.
    foregroundObserver_.cancel();
    notificationsInitialized_ = false;
}

// Builds an identity string from the mode, base URL, subscription key and user. Before any login
// has set a user, the object's address stands in, so two clients that have not logged in never
// share an identity.
QString QuillmarkAPI::backend() const {
    QString key;
    for (const auto& [name, value] : fixedHeaders_)
        if (name == headerName(HTTPHeaderField::subscriptionKey)) key = QString::fromUtf8(value);
    // Tokens belong to a user: another merchant's never carries this one's requests.
    const QString who = loginUser_ ? QStringLiteral("user %1").arg(*loginUser_)
                                   : QStringLiteral("client %1").arg(reinterpret_cast<quintptr>(this));
    return mode_.description() + QLatin1Char(' ') + baseURL_.toString() + QLatin1Char(' ') + key + QLatin1Char(' ') +
           who;
}

const QString& QuillmarkAPI::willEnterForegroundNotification() {
    return ApplicationState::willEnterForegroundNotification();
}

void QuillmarkAPI::observeWillEnterForeground() {
    std::weak_ptr<QuillmarkAPI> weak = weak_from_this();
    // The handler captures only a weak pointer: once the client is destroyed, the lock fails and
    // the notification does nothing.
    foregroundObserver_ =
        NotificationCenter::defaultCenter().addObserver(willEnterForegroundNotification(), [weak](const Notification&) {
            if (auto api = weak.lock()) api->performLoginFromApplicationNotification();
        });
}

void QuillmarkAPI::performLoginFromApplicationNotification() {
    Log::shared().log(QStringLiteral("API refreshing token via UIApplicationWillEnterForegroundNotification"),
                      Log::Severity::info);
    // Locking returns null for a client not owned by a shared_ptr, or one already going away, and
    // then no refresh runs.
    auto self = weak_from_this().lock();
    if (!self) return;
    // Detached: the task owns itself; its result is dropped.
    refreshInBackground(std::move(self));
}

QCoro::Task<Result<LoginResponse, APIError>> QuillmarkAPI::performLogin(LoginReason reason, LoginEntryPoint entryPoint,
                                                                        std::shared_ptr<Lifetime> lifetime) {
    using R = Result<LoginResponse, APIError>;
    // Holds a strong reference across the suspensions below, so the client outlives its own login
    // task.
    auto keepAlive = weak_from_this().lock();
    if (!loginProvider_)
        co_return R::failure(
            APIError::loginProvider({QStringLiteral("LoginProvider"), 0, QStringLiteral("No login provider"), {}}));
    // Logins may overlap (two foreground returns in a row); their answers may come in any order.
    const std::uint64_t order = ++loginsStarted_;
    // The Core::HostCall object exists only while the provider is called; the awaiting happens
    // after it is gone.
    auto asking = [&] {
        const Core::HostCall host;
        return loginProvider_(reason);
    }();
    const auto credential = co_await std::move(asking);
    if (!credential.isSuccess())
        co_return R::failure(APIError::loginProvider({QStringLiteral("LoginProvider"), 0, credential.error(), {}}));
    // The login goes through the same request path as other routes. send() gives it no bearer
    // token and, in the mocked-backend mode, sends it to the "/mock" path.
    auto login = request<LoginResponse>(Resource::tokenLogin(TokenLoginRequest{credential.value().token, entryPoint}),
                                        std::move(lifetime));
    auto result = co_await std::move(login);
    if (result.isSuccess()) {
        if (const auto* success = result.value().status.success()) {
            // The token of the latest login started is kept: an earlier one answering late is older.
            if (order > loginApplied_) {
                loginApplied_ = order;
                const auto* enabled = success->status.enabled();
                // The user comes from the answer's own user when present, otherwise from the
                // enabled status, otherwise it is cleared.
                loginUser_ = success->user ? std::optional<qint64>(success->user->id)
                             : enabled     ? std::optional<qint64>(enabled->user.id)
                                           : std::nullopt;
                Secret token(success->accessToken);
                bearerToken_.withLock([&](std::optional<Secret>& current) { current = std::move(token); });
            }
        }
    }
    co_return result;
}

void QuillmarkAPI::renewToken(const QByteArray& headerValue) {
    // Empty pieces are dropped, so repeated spaces are tolerated. For example, "Basic  abc" splits
    // into "Basic", "" and "abc", leaves two words, and stores "abc".
    const QList<QByteArray> pieces = headerValue.split(' ');
    QList<QByteArray> words;
    for (const auto& piece : pieces)
        if (!piece.isEmpty()) words << piece;
    // Any other shape, such as one word, three words or a different first word, leaves the current
    // token unchanged and only logs.
    if (words.size() == 2 && words.first() == "Basic") {
        Secret token(QString::fromUtf8(words.at(1)));
        bearerToken_.withLock([&](std::optional<Secret>& current) { current = std::move(token); });
        return;
    }
    Log::shared().log(QStringLiteral("*** AuthenticationHeaderValue: bad header format"), Log::Severity::warning);
}

void QuillmarkAPI::logFailure(ResourceID id, const QString& what) const {
    // Route and status only: never headers, bodies or tokens.
    Log::shared().log(QStringLiteral("*** API %1 failed: %2").arg(rawValue(id), what), Log::Severity::warning);
}

QCoro::Task<Result<QuillmarkAPI::RawResponse, APIError>> QuillmarkAPI::send(Request request,
                                                                            std::shared_ptr<Lifetime> lifetime) {
    using R = Result<RawResponse, APIError>;
    auto keepAlive = weak_from_this().lock();
    const ResourceID id = request.resource.id();

    // 1. Build.
    auto built = request.urlRequest(baseURL_);
    if (!built.isSuccess()) co_return R::failure(APIError::encoding(built.error()));
    URLRequest urlRequest = std::move(built).value();
    QNetworkRequest networkRequest = prototype_;
    networkRequest.setUrl(urlRequest.request.url());

    // 2. Bearer token; the token login never carries one.
    if (id != ResourceID::tokenLogin) {
        // Without a token, every route except the login fails here, and no network traffic
        // happens.
        const auto token = bearerToken();
        if (!token) {
            logFailure(id, QStringLiteral("no session token"));
            co_return R::failure(APIError::missingSessionToken());
        }
        networkRequest.setRawHeader(headerName(HTTPHeaderField::authorization), "Bearer " + token->reveal().toUtf8());
    }

    // 3. The mocked backend has its own login path.
    if (std::holds_alternative<ResponseProvider::BackendMocked>(responseProvider_.kind) &&
        id == ResourceID::tokenLogin) {
        QUrl url = networkRequest.url();
        // The suffix goes onto whatever path the resource built, after the base URL was applied.
        url.setPath(url.path() + QStringLiteral("/mock"));
        networkRequest.setUrl(url);
    }

    // 4. Send, or take the canned answer of a stubbed route.
    const qint64 limit = maxResponseBytes_;
    // StubProvider may return null for a route it does not stub; the request then goes to the real
    // network even while stubbing is on.
    QNetworkReply* canned =
        stubbing_ ? StubProvider::answer(id, networkRequest, urlRequest.method, urlRequest.body) : nullptr;
    auto sending = canned ? HttpExchange::receive(canned, limit, std::move(lifetime))
                          : HttpExchange::send(NetworkAccess::forThisThread(), networkRequest, urlRequest.method,
                                               urlRequest.body, limit, std::move(lifetime));
    const HttpExchange::Answer answer = co_await std::move(sending);
    // Checked before arrival: an oversized answer is reported as a decoding error, not a network
    // error.
    if (answer.tooLarge) {
        logFailure(id, QStringLiteral("answer too large"));
        co_return R::failure(
            APIError::decoding(DecodingError{QString(), QStringLiteral("answer larger than %1 bytes").arg(limit)}));
    }
    if (!answer.arrived()) {
        logFailure(id, QStringLiteral("network error %1").arg(int(answer.transportError)));
        co_return R::failure(APIError::network(NetworkError{answer.transportError, answer.transportErrorText}));
    }

    RawResponse raw{answer.status, answer.body};

    // 5. Token renewal, for every route and status.
    if (const auto renewal = answer.header("AuthenticationHeaderValue")) renewToken(*renewal);

    // 6. Only 401 and 403, and only when asked to.
    if (throwExceptions_ && raw.statusCode == 403) {
        logFailure(id, QStringLiteral("status 403"));
        co_return R::failure(APIError::forbidden());
    }
    if (throwExceptions_ && raw.statusCode == 401) {
        logFailure(id, QStringLiteral("status 401"));
        co_return R::failure(APIError::notAuthorized());
    }
    // Other error statuses are logged but still returned as success, leaving the caller to decode
    // the body.
    if (raw.statusCode >= 400) logFailure(id, QStringLiteral("status %1").arg(raw.statusCode));
    co_return R::success(std::move(raw));
}

} // namespace QM::API
