#pragma once

#include <optional>

#include <QString>

#include "API/Models/LoginResponse.h"
#include "SupportScreens/Namespace.h"

namespace QM::SupportScreens::DiagnosticsAndLogs {

// "FiServ" or "WorldPay" for a signed-in merchant enabled with that processor's
// credentials, "None" otherwise.
QString processorName(const std::optional<LoginResponse>& login);

} // namespace QM::SupportScreens::DiagnosticsAndLogs
