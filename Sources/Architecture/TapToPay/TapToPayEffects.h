#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QString>
#include <QStringList>

#include "API/Models/ProcessorCredentials.h"
#include "API/Models/Status.h"
#include "API/Models/TransactionRequests.h"
#include "Architecture/Analytics/AnalyticsError.h"
#include "Architecture/Analytics/AnalyticsEvent.h"
#include "Architecture/Namespace.h"
#include "Architecture/TapToPay/TapToPayAction.h"
#include "Architecture/TapToPay/TapToPayEnvironment.h"
#include "Core/Effect.h"
#include "Core/Log.h"

namespace QM::Architecture::TapToPay {

using TapToPayEffect = Effect<Action>;

// Everything the flow does to the world, as values the reducer returns and the store runs.
// Each captures copies of what it needs; a task sends its result back as an action.
namespace Effects {

TapToPayEffect login(const Environment& environment, LoginReason reason);
// Holds the login answer back until the minimum loading time has passed.
TapToPayEffect delayLoginResult(const Environment& environment, double minimum, double remaining, LoginResponse login);
TapToPayEffect pollLogin(const Environment& environment, std::chrono::milliseconds after);
TapToPayEffect fetchStatus(const Environment& environment);
TapToPayEffect setupProcessor();
TapToPayEffect setupTriPOS(const Environment& environment, WorldPayCredentials credentials, ProcessorTerminal terminal);
TapToPayEffect setupFiserv(const Environment& environment, FiServCredentials credentials, ProcessorTerminal terminal);
TapToPayEffect prepareReader(const Environment& environment);
TapToPayEffect prepareFiservReader(const Environment& environment);
TapToPayEffect firstTimeReaderReady(const Environment& environment);
TapToPayEffect delayLoadingFinished(const Environment& environment, double minimum, double remaining);
// Syncs the kept sales first, each on its own, then creates the new transaction and reads the card.
// An approval that finds the flow gone is recorded by the effect itself.
TapToPayEffect tapToPaySale(const Environment& environment, TransactionSetup setup, ProcessorCredentials credential,
                            QList<ProcessorSale> keptSales);
TapToPayEffect syncSale(const Environment& environment, Result<ProcessorSale, APIError> result);
// Syncs the kept sales first, then charges the typed card through the backend. `named` names the
// payment in the log (never by its card number or code) wherever its outcome is unknown: in the
// flow, after it, and at the application's quit while no answer has come.
TapToPayEffect directPayment(const Environment& environment, CreateDirectPaymentTransactionRequest request,
                             QList<ProcessorSale> keptSales, QString named);
TapToPayEffect fetchTransactions(const Environment& environment);
// Sends the merchant's settings; the answer is not read.
TapToPayEffect updateSettings(const Environment& environment, LoginSettings settings);

TapToPayEffect setPreviouslyLaunched(const Environment& environment);
TapToPayEffect setPreviouslyOnboarded(const Environment& environment);
TapToPayEffect setHasShownTipsAlert(const Environment& environment);
TapToPayEffect identify(const Environment& environment, const Status::Enabled& enabled);
TapToPayEffect track(const Environment& environment, AnalyticsEvent event);
// An unexpected failure, with the place in the domain's sources that met it.
TapToPayEffect trackInternalError(const Environment& environment, AnalyticsError error, const char* file, int line);
#define QM_TRACK_INTERNAL_ERROR(environment, error)                                                                    \
    ::QM::Architecture::TapToPay::Effects::trackInternalError((environment), (error), __FILE__, __LINE__)

// Starts the 300 s token refresh on the environment's clock after stopping the one before;
// registers the client for the return to the foreground once.
TapToPayEffect startTokenRefresh(const Environment& environment);
// Gives each kept sale its last sync, stops the token refresh, tears the flow's services down and
// hands the reason to the host.
TapToPayEffect close(const Environment& environment, DismissalReason reason, QList<ProcessorSale> keptSales);
TapToPayEffect openURL(const Environment& environment, QUrl url);

TapToPayEffect log(QString line, Log::Severity severity);
// Developer lines on the console, not kept in the log.
TapToPayEffect print(QStringList lines);

// The periodic token refresh: a login with reason timer whose result only changes the token.
void refreshToken(const BackendClient& api);

// "2.0", "0.25", "-1.5": the shortest text that reads back to the same double, with a fraction digit.
QString secondsText(double seconds);

} // namespace Effects

} // namespace QM::Architecture::TapToPay
