#pragma once

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "API/Models/LoginSettings.h"

namespace QM {

struct BackendClient;

// Sends the merchant's settings one request at a time: a change made while a request runs
// waits for it, and only the latest of the waiting changes is sent, so the backend ends
// with the last settings the merchant chose.
class SettingsUpdater : public std::enable_shared_from_this<SettingsUpdater> {
public:
    void submit(const BackendClient& api, LoginSettings settings);
    bool isSending() const { return sending_; }

private:
    static QCoro::Task<> run(std::shared_ptr<SettingsUpdater> self);

    bool sending_ = false;
    std::shared_ptr<BackendClient> api_;
    std::optional<LoginSettings> pending_;
};

} // namespace QM
