#pragma once

#include <memory>
#include <optional>

#include "API/Models/LoginSettings.h"

namespace QM {

class QuillmarkAPI;

// Sends the merchant's settings one request at a time: a change made while a request runs
// waits for it, and only the latest of the waiting changes is sent, so the backend ends
// with the last settings the merchant chose.
class SettingsUpdater : public std::enable_shared_from_this<SettingsUpdater> {
public:
    void submit(std::shared_ptr<QuillmarkAPI> api, LoginSettings settings);
    bool isSending() const { return sending_; }

private:
    void sendNext(std::shared_ptr<QuillmarkAPI> api, LoginSettings settings);

    bool sending_ = false;
    std::optional<LoginSettings> pending_;
};

} // namespace QM
