#include "Architecture/TapToPay/SettingsUpdater.h"

#include "API/BackendClient.h"

namespace QM {

void SettingsUpdater::submit(const BackendClient& api, LoginSettings settings) {
    api_ = std::make_shared<BackendClient>(api);
    pending_ = std::move(settings);
    if (!sending_) run(shared_from_this());
}

QCoro::Task<> SettingsUpdater::run(std::shared_ptr<SettingsUpdater> self) {
    self->sending_ = true;
    while (self->pending_) {
        Resource resource = Resource::updateSettings(UpdateSettingsRequest{*self->pending_});
        self->pending_.reset();
        auto api = self->api_;
        // The answer is not read: a failed update leaves the merchant's choice in this session only.
        co_await api->request<Transaction>(std::move(resource));
    }
    self->sending_ = false;
}

} // namespace QM
