/*
 * Names the payment processor from an optional login response. It walks from the login to its
 * success status and then to its enabled status, answering "None" at the first step that is
 * absent. Otherwise it chooses a name by the credential's variant case.
 */
#include "SupportScreens/Diagnostics/ProcessorName.h"

#include "SupportScreens/Namespace.h"

namespace QM::SupportScreens::DiagnosticsAndLogs {

QString processorName(const std::optional<LoginResponse>& login) {
    const QString none = QStringLiteral("None");
    if (!login) return none;
    const auto* success = login->status.success();
    if (!success) return none;
    const auto* enabled = success->status.enabled();
    if (!enabled) return none;
    // Told by the credential's case, not by the integration's kind.
    return std::holds_alternative<FiServCredentials>(enabled->integration.processor.credential.value)
               ? QStringLiteral("FiServ")
               : QStringLiteral("WorldPay");
}

} // namespace QM::SupportScreens::DiagnosticsAndLogs
