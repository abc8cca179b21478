/*
 * Builds the flow's initial state and derives merchant data from the login state. enabledStatus
 * digs the enabled merchant status out of the login result. manualCardEntrySettings builds on it,
 * so settings exist only for an enabled merchant.
 */
#include "Architecture/TapToPay/TapToPayState.h"

#include "Architecture/Namespace.h"

namespace QM::Architecture::TapToPay {

State State::initial(bool isPreviouslyLaunched) {
    State state;
    // A previous launch opens straight on the loading screen; a first launch opens on the start
    // screen.
    state.navigation = Navigation::navigate(
        {isPreviouslyLaunched ? Navigation::Configuration::Kind::loading : Navigation::Configuration::Kind::start});
    return state;
}

QDateTime State::distantPast() {
    // Built once, on first call, at midnight UTC on the first day of year 1.
    static const QDateTime date(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

std::optional<Status::Enabled> State::enabledStatus() const {
    // The login, its success and the enabled status may each be missing; any gap yields nullopt.
    const auto login = loginState.value();
    if (!login) return std::nullopt;
    const auto* success = login->status.success();
    if (!success) return std::nullopt;
    if (const auto* enabled = success->status.enabled()) return *enabled;
    return std::nullopt;
}

std::optional<ManualCardEntrySettings> State::manualCardEntrySettings() const {
    const auto enabled = enabledStatus();
    if (!enabled) return std::nullopt;
    // Every field comes from the enabled status, so there are no settings without one.
    return ManualCardEntrySettings{enabled->user.id, enabled->user.groupId, enabled->cdeApiKey,
                                   enabled->kountSdkOptions.clientId, enabled->kountSdkOptions.environment};
}

} // namespace QM::Architecture::TapToPay
