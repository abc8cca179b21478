#pragma once

#include <QString>

#include "Architecture/Namespace.h"
#include "Architecture/TapToPay/TapToPayAction.h"
#include "Core/Loadable.h"

namespace QM::Architecture::TapToPay {

using LoadingState = InitialLoad<Action>::LoadingState;

// "Logging in…", retried by a login with reason retry.
LoadingState loginLoadingState(bool isFailure);
// "Preparing card reader… n%", retried by prepareTapToPay.
LoadingState readerPreparationLoadingState(int progress, bool isFailure);
LoadingState loadingState(const QString& message, Action retryAction, bool isFailure);

} // namespace QM::Architecture::TapToPay
