#include "Architecture/TapToPay/SettingsUpdater.h"

#include "API/QuillmarkAPI.h"

namespace QM {

void SettingsUpdater::submit(std::shared_ptr<QuillmarkAPI> api, LoginSettings settings) {
    if (sending_) {
        pending_ = std::move(settings);
        return;
    }
    sendNext(std::move(api), std::move(settings));
}

void SettingsUpdater::sendNext(std::shared_ptr<QuillmarkAPI> api, LoginSettings settings) {
    sending_ = true;
    // The answer is not read: a failed update leaves the merchant's choice in this session only.
    [](std::shared_ptr<SettingsUpdater> self, std::shared_ptr<QuillmarkAPI> api, LoginSettings settings) -> QCoro::Task<> {
        co_await api->request<Transaction>(Resource::updateSettings(UpdateSettingsRequest{std::move(settings)}));
        self->sending_ = false;
        if (auto next = std::exchange(self->pending_, std::nullopt)) self->sendNext(std::move(api), std::move(*next));
    }(shared_from_this(), std::move(api), std::move(settings));
}

} // namespace QM
