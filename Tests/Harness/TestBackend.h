#pragma once

#include <map>
#include <memory>
#include <optional>

#include <QList>
#include <QNetworkReply>

#include "API/BackendClient.h"
#include "Core/Clock.h"
#include "Harness/FailOnUnimplemented.h"

using namespace QM::API;

namespace QM::Test {

// The backend as a test plays it, without a server: each route answers as the test told it
// (a body with its status, or an error), at once or after a wait on the test clock. Every
// request and login is kept in order. A route the test never answered fails the test by name.
class TestBackend : public std::enable_shared_from_this<TestBackend> {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        std::optional<APIError> error;
        Clock::Duration after{0};
    };

    static std::shared_ptr<TestBackend> make(std::shared_ptr<Clock> clock, Mode mode = Mode::release()) {
        return std::shared_ptr<TestBackend>(new TestBackend(std::move(clock), std::move(mode)));
    }

    // The route answers with `body` (an envelope) until told otherwise.
    void answer(ResourceID route, QByteArray body, int status = 200, Clock::Duration after = {}) {
        answers_[route] = Answer{status, std::move(body), std::nullopt, after};
    }
    // The route fails with `error` (a lost connection, a refusal) until told otherwise.
    void fail(ResourceID route, APIError error, Clock::Duration after = {}) {
        answers_[route] = Answer{0, {}, std::move(error), after};
    }

    // The route's next request alone gets this answer (queued in order), ahead of the lasting one.
    void answerOnce(ResourceID route, QByteArray body, int status = 200, Clock::Duration after = {}) {
        once_[route] << Answer{status, std::move(body), std::nullopt, after};
    }
    void failOnce(ResourceID route, APIError error, Clock::Duration after = {}) {
        once_[route] << Answer{0, {}, std::move(error), after};
    }

    QList<Resource> requestsTo(ResourceID route) const {
        QList<Resource> found;
        for (const auto& r : requests)
            if (r.id() == route) found << r;
        return found;
    }

    // Every route asked, in order; the login's too.
    QList<Resource> requests;
    QList<LoginReason> logins;
    // The host's answer for a credential: the failure's text, or none for a credential.
    std::optional<QString> credentialFailure;
    std::optional<Secret> token;
    int foregroundRefreshes = 0;

    BackendClient client() {
        std::weak_ptr<TestBackend> weak = weak_from_this();
        BackendClient client;
        client.send = [self = shared_from_this()](Resource resource, std::shared_ptr<Lifetime> lifetime) {
            return self->send(std::move(resource), std::move(lifetime));
        };
        client.login = [self = shared_from_this()](LoginReason reason, LoginEntryPoint entryPoint,
                                                   std::shared_ptr<Lifetime> lifetime) {
            return self->login(reason, entryPoint, std::move(lifetime));
        };
        client.bearerToken = [weak] {
            auto self = weak.lock();
            return self ? self->token : std::nullopt;
        };
        client.mode = [mode = mode_] { return mode; };
        client.refreshOnForeground = [weak] {
            if (auto self = weak.lock()) ++self->foregroundRefreshes;
        };
        return client;
    }

private:
    TestBackend(std::shared_ptr<Clock> clock, Mode mode) : clock_(std::move(clock)), mode_(std::move(mode)) {}

    QCoro::Task<Result<BackendClient::RawResponse, APIError>> send(Resource resource,
                                                                   std::shared_ptr<Lifetime> lifetime) {
        using R = Result<BackendClient::RawResponse, APIError>;
        auto self = shared_from_this();
        requests << resource;
        if (auto queued = once_.find(resource.id()); queued != once_.end() && !queued->second.isEmpty()) {
            auto answering = answered(queued->second.takeFirst(), std::move(lifetime));
            co_return co_await std::move(answering);
        }
        const auto found = answers_.find(resource.id());
        if (found == answers_.end()) {
            const QString endpoint = QStringLiteral("TestBackend route %1").arg(rawValue(resource.id()));
            Unimplemented::report(endpoint);
            co_return R::failure(APIError::network(
                NetworkError{QNetworkReply::OperationNotImplementedError, Unimplemented::message(endpoint)}));
        }
        auto answering = answered(found->second, std::move(lifetime));
        co_return co_await std::move(answering);
    }

    QCoro::Task<Result<BackendClient::RawResponse, APIError>> answered(Answer answer,
                                                                       std::shared_ptr<Lifetime> lifetime) {
        using R = Result<BackendClient::RawResponse, APIError>;
        auto self = shared_from_this();
        if (answer.after > Clock::Duration(0)) co_await clock_->sleep(answer.after, lifetime);
        if (lifetime && lifetime->hasEnded())
            co_return R::failure(
                APIError::network(NetworkError{QNetworkReply::OperationCanceledError, QStringLiteral("cancelled")}));
        if (answer.error) co_return R::failure(*answer.error);
        co_return R::success(BackendClient::RawResponse{answer.status, answer.body});
    }

    QCoro::Task<Result<LoginResponse, APIError>> login(LoginReason reason, LoginEntryPoint entryPoint,
                                                       std::shared_ptr<Lifetime> lifetime) {
        using R = Result<LoginResponse, APIError>;
        auto self = shared_from_this();
        logins << reason;
        if (credentialFailure)
            co_return R::failure(APIError::loginProvider({QStringLiteral("LoginProvider"), 0, *credentialFailure, {}}));
        auto sending = send(Resource::tokenLogin(TokenLoginRequest{QStringLiteral("host-token"), entryPoint}),
                            std::move(lifetime));
        const auto raw = co_await std::move(sending);
        if (!raw.isSuccess()) co_return R::failure(raw.error());
        auto result = QuillmarkAPI::decode<LoginResponse>(raw.value());
        if (result.isSuccess())
            if (const auto* success = result.value().status.success()) token = Secret(success->accessToken);
        co_return result;
    }

    std::shared_ptr<Clock> clock_;
    Mode mode_;
    std::map<ResourceID, Answer> answers_;
    std::map<ResourceID, QList<Answer>> once_;
};

} // namespace QM::Test
