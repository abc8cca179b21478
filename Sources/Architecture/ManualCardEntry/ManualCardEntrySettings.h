#pragma once

#include <QString>

#include "API/Models/Status.h"
#include "Architecture/Namespace.h"

namespace QM::Architecture {

// The merchant's values that the card-reference request and the device-data collection need.
struct ManualCardEntrySettings {
    qint64 userID = 0;
    qint64 groupID = 0;
    QString cdeAPIKey;
    QString kountMerchantID;
    Status::Enabled::KountSdkOptions::Environment kountEnvironment =
        Status::Enabled::KountSdkOptions::Environment::test;

    friend bool operator==(const ManualCardEntrySettings&, const ManualCardEntrySettings&) = default;
};

} // namespace QM::Architecture
