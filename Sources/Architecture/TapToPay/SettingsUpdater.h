#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include <Quillmark/Result.h>

#include "API/APIError.h"
#include "API/Models/LoginSettings.h"
#include "Architecture/Namespace.h"

namespace QM::API {
struct BackendClient;
} // namespace QM::API

namespace QM::Architecture {

// Sends the merchant's settings one request at a time: a change made while a request runs
// waits for it, and only the latest of the waiting changes is sent, so the backend ends
// with the last settings the merchant chose.
class SettingsUpdater : public std::enable_shared_from_this<SettingsUpdater> {
public:
    using Report = std::function<void(Result<Nothing, APIError>)>;

    // `report` hears how the backend took the settings once no later change waits to be sent:
    // each request carries every earlier change, so the last answer tells whether the backend
    // holds what the merchant sees. The report of a change overtaken by a later one is dropped.
    void submit(const BackendClient& api, LoginSettings settings, Report report = {});
    bool isSending() const { return sending_; }

private:
    struct Change {
        LoginSettings settings;
        Report report;
    };

    static QCoro::Task<> run(std::shared_ptr<SettingsUpdater> self);

    bool sending_ = false;
    std::shared_ptr<BackendClient> api_;
    std::optional<Change> pending_;
};

} // namespace QM::Architecture
