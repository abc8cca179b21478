/*
 * Fills BackendClient's function slots in two ways. live forwards each slot to one shared
 * QuillmarkAPI, kept alive by the shared_ptr every lambda holds. The unimplemented factories give
 * coroutines that fail at once with APIError::notGiven, naming the endpoint.
 */
#include "API/BackendClient.h"

#include "API/Namespace.h"

namespace QM::API {

BackendClient BackendClient::live(std::shared_ptr<QuillmarkAPI> api) {
    BackendClient client;
    client.send = [api](Resource resource, std::shared_ptr<Lifetime> lifetime) {
        return api->requestRaw(std::move(resource), std::move(lifetime));
    };
    client.login = [api](LoginReason reason, LoginEntryPoint entryPoint, std::shared_ptr<Lifetime> lifetime) {
        return api->performLogin(reason, entryPoint, std::move(lifetime));
    };
    client.bearerToken = [api] { return api->bearerToken(); };
    client.mode = [api] { return api->mode(); };
    client.backend = [api] { return api->backend(); };
    // The flag lives on the API, so only the first call on a given API observes foreground entry,
    // and later calls return at once.
    client.refreshOnForeground = [api] {
        if (api->notificationsInitialized()) return;
        api->observeWillEnterForeground();
        api->setNotificationsInitialized(true);
    };
    return client;
}

BackendClient::Send BackendClient::unimplementedSend() {
    return [](Resource resource, std::shared_ptr<Lifetime>) -> QCoro::Task<Result<RawResponse, APIError>> {
        // The resource's id goes into the name, so each endpoint is reported on its own.
        co_return Result<RawResponse, APIError>::failure(
            APIError::notGiven(QStringLiteral("BackendClient.send(%1)").arg(rawValue(resource.id()))));
    };
}

BackendClient::Login BackendClient::unimplementedLogin() {
    return [](LoginReason, LoginEntryPoint, std::shared_ptr<Lifetime>) -> QCoro::Task<Result<LoginResponse, APIError>> {
        co_return Result<LoginResponse, APIError>::failure(APIError::notGiven(QStringLiteral("BackendClient.login")));
    };
}

} // namespace QM::API
