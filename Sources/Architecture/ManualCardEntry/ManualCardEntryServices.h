#pragma once

#include <functional>
#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include <Quillmark/Mode.h>
#include <Quillmark/Result.h>

#include "Architecture/ManualCardEntry/ManualCardEntryCardRef.h"
#include "Architecture/ManualCardEntry/ManualCardEntrySettings.h"
#include "Architecture/ManualCardEntry/ManualCardExpandedProcessingDetails.h"
#include "Architecture/Namespace.h"

namespace QM::Architecture {

// The two calls a keyed charge makes before it starts: the card reference bought with the
// challenge's token, then the device-data collection that gives the charge its session id.
struct ManualCardEntryServices {
    using CardRefResult = Result<ManualCardEntryCardRef::Response, ManualCardEntryCardRef::Failure>;
    struct DeviceData {
        QString sessionID;
        bool success = false;
        std::optional<QString> error;
    };

    using CardRef = std::function<QCoro::Task<CardRefResult>(
        Mode, ManualCardEntrySettings, ManualCardExpandedProcessingDetails, std::optional<QString> challengeToken)>;
    // Answers once, through the callback, on the main thread.
    using CollectDeviceData = std::function<void(Mode, ManualCardEntrySettings, std::function<void(DeviceData)>)>;

    // Never given, each reports itself by name and fails, reaching no service.
    CardRef cardRef = unimplementedCardRef();
    CollectDeviceData collectDeviceData = unimplementedCollectDeviceData();

    // The card-reference endpoint and the device-data collector of the configured hosts.
    static ManualCardEntryServices live();

private:
    static CardRef unimplementedCardRef();
    static CollectDeviceData unimplementedCollectDeviceData();
};

} // namespace QM::Architecture
