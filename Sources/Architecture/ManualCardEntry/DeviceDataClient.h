#pragma once

#include <functional>
#include <optional>

#include <QString>

#include <Quillmark/Mode.h>

#include "Architecture/ManualCardEntry/ManualCardEntrySettings.h"

namespace QM {

// The fraud-scoring device-data collection as the keyed charge reaches it. The live value
// configures the shared collector for the merchant and runs one collection; a test answers
// itself. Never given, it reports itself by name and the collection fails.
struct DeviceDataClient {
    // The session id used, whether the collection succeeded, and the error when there was one;
    // called once, on the main thread.
    using Completion = std::function<void(const QString& sessionID, bool success, const std::optional<QString>& error)>;

    std::function<void(const Mode& mode, const ManualCardEntrySettings& settings, Completion completion)> collect =
        unimplemented();

    static DeviceDataClient live();

private:
    static std::function<void(const Mode&, const ManualCardEntrySettings&, Completion)> unimplemented();
};

} // namespace QM
