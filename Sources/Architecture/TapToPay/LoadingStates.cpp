/*
 * Builds the Tap to Pay loading screens. They all share one title, icon and tag, and differ in
 * message, retry action, failure flag and progress.
 */
#include "Architecture/TapToPay/LoadingStates.h"

#include "Architecture/Namespace.h"

namespace QM::Architecture::TapToPay {

namespace {

LoadingState make(QString message, Action retryAction, bool isFailure, std::optional<int> progress) {
    return LoadingState{QStringLiteral("Loading Tap to Pay"),
                        QStringLiteral("tapToPayIcon"),
                        std::move(message),
                        std::move(retryAction),
                        isFailure,
                        progress,
                        QStringLiteral("loading-ttp")};
}

} // namespace

LoadingState loginLoadingState(bool isFailure) {
    // Retrying a failed login performs the login again, marked as a retry.
    return make(QStringLiteral("Logging in\u2026"), Actions::PerformLogin{LoginReason::retry}, isFailure, std::nullopt);
}

LoadingState readerPreparationLoadingState(int progress, bool isFailure) {
    // Progress appears in the message and is also kept as a number. For example, 40 gives
    // "Preparing card reader… 40%". Retrying prepares Tap to Pay again.
    return make(QStringLiteral("Preparing card reader\u2026 ") + QString::number(progress) + QLatin1Char('%'),
                Actions::PrepareTapToPay{}, isFailure, progress);
}

LoadingState loadingState(const QString& message, Action retryAction, bool isFailure) {
    return make(message, std::move(retryAction), isFailure, std::nullopt);
}

} // namespace QM::Architecture::TapToPay
