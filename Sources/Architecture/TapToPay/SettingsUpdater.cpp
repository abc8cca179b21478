#include "Architecture/TapToPay/SettingsUpdater.h"

#include "API/BackendClient.h"
#include "Architecture/Namespace.h"

namespace QM::Architecture {

void SettingsUpdater::submit(const BackendClient& api, LoginSettings settings, Report report) {
    api_ = std::make_shared<BackendClient>(api);
    pending_ = Change{std::move(settings), std::move(report)};
    if (!sending_) run(shared_from_this());
}

QCoro::Task<> SettingsUpdater::run(std::shared_ptr<SettingsUpdater> self) {
    self->sending_ = true;
    Report report;
    std::optional<Result<Nothing, APIError>> outcome;
    while (self->pending_) {
        Change change = std::move(*self->pending_);
        self->pending_.reset();
        auto api = self->api_;
        // Built before the wait: GCC 12 can destroy a temporary inside a co_await operand twice.
        Resource resource = Resource::updateSettings(UpdateSettingsRequest{change.settings});
        auto answer = co_await api->request<Transaction>(std::move(resource));
        report = std::move(change.report);
        outcome = answer.isSuccess() ? Result<Nothing, APIError>::success({})
                                     : Result<Nothing, APIError>::failure(answer.error());
    }
    self->sending_ = false;
    if (report && outcome) report(std::move(*outcome));
}

} // namespace QM::Architecture
