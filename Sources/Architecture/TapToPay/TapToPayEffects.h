#pragma once

#include <optional>

#include <QString>

#include "API/Models/ProcessorCredentials.h"
#include "API/Models/Status.h"
#include "API/Models/TransactionRequests.h"
#include "Architecture/TapToPay/TapToPayAction.h"
#include "Architecture/TapToPay/TapToPayEnvironment.h"
#include "Core/Effect.h"

namespace QM::TapToPay {

using TapToPayEffect = Effect<Action>;

// The asynchronous work of the flow. Each effect captures copies of what it needs and sends
// its result back as an action; none is ever cancelled.
namespace Effects {

TapToPayEffect login(const Environment& environment, LoginReason reason);
// Holds the login answer back until the minimum loading time has passed.
TapToPayEffect delayLoginResult(const Environment& environment, double minimum, double remaining, LoginResponse login);
TapToPayEffect pollLogin(const Environment& environment);
TapToPayEffect fetchStatus(const Environment& environment);
TapToPayEffect setupProcessor();
TapToPayEffect setupTriPOS(const Environment& environment, WorldPayCredentials credentials, ProcessorTerminal terminal);
TapToPayEffect setupFiserv(const Environment& environment, FiServCredentials credentials, ProcessorTerminal terminal);
TapToPayEffect prepareReader(const Environment& environment);
TapToPayEffect prepareFiservReader(const Environment& environment);
TapToPayEffect firstTimeReaderReady(const Environment& environment);
TapToPayEffect delayLoadingFinished(const Environment& environment, double minimum, double remaining);
// Syncs the kept sales first, each on its own, then creates the new transaction and reads the card.
TapToPayEffect tapToPaySale(const Environment& environment, TransactionSetup setup, ProcessorCredentials credential,
                            QList<ProcessorSale> keptSales);
TapToPayEffect syncSale(const Environment& environment, Result<ProcessorSale, APIError> result);
TapToPayEffect directPayment(const Environment& environment, CreateDirectPaymentTransactionRequest request,
                             QList<ProcessorSale> keptSales);
TapToPayEffect fetchTransactions(const Environment& environment);

// The periodic token refresh: a login with reason timer whose result only changes the token.
void refreshToken(const std::shared_ptr<QuillmarkAPI>& api);

// "2.0", "0.25", "-1.5": the shortest text that reads back to the same double, with a fraction digit.
QString secondsText(double seconds);

} // namespace Effects

} // namespace QM::TapToPay
