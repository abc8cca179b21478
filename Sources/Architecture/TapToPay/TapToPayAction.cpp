#include "Architecture/TapToPay/TapToPayAction.h"

#include <QRegularExpression>

#include "Architecture/Describe.h"
#include "Core/Overloaded.h"

namespace QM::TapToPay {

namespace {

QString reasonText(LoginReason reason) { return QM::description(reason); }
QString reasonText(DismissalReason reason) { return QM::description(reason); }

// The card API key of an enabled merchant's status stays masked in every action's text,
// whichever model's text form carries it.
QString maskingCardAPIKey(QString text) {
    static const QRegularExpression key(QStringLiteral("cdeApiKey: \"([^\"]*)\""));
    QRegularExpressionMatchIterator it = key.globalMatch(text);
    QList<QRegularExpressionMatch> matches;
    while (it.hasNext()) matches.prepend(it.next());
    for (const auto& match : matches) {
        const QString value = match.captured(1);
        if (value.size() < 9) continue;
        text.replace(match.capturedStart(1), match.capturedLength(1), value.left(4) + QStringLiteral("********") + value.right(4));
    }
    return text;
}

QString describe(const Action& action);

} // namespace

QString description(const Action& action) { return maskingCardAPIKey(describe(action)); }

namespace {

QString describe(const Action& action) {
    using namespace Actions;
    using Describe::withPayload;
    return std::visit(
        overloaded{
            [](const PerformLogin& a) { return QStringLiteral("performLogin(") + reasonText(a.reason) + QLatin1Char(')'); },
            [](const ReceiveLoginPreDelay& a) { return withPayload("receiveLoginPreDelay", a.result); },
            [](const ReceiveLoginPostDelay& a) { return withPayload("receiveLoginPostDelay", a.login); },
            [](const ReceiveStatus& a) { return withPayload("receiveStatus", a.result); },
            [](const ReceiveProcessor& a) { return withPayload("receiveProcessor", a.result); },
            [](const PerformSaleComplete& a) { return withPayload("performSaleComplete", a.result); },
            [](const ReceiveTapToPayPreparationEvent& a) {
                return withPayload("receiveTapToPayPreparationEvent", a.event);
            },
            [](const PaymentAmountInput& a) { return withPayload("paymentAmountInput", a.amount); },
            [](const CustomTipAmountInput& a) { return withPayload("customTipAmountInput", a.amount); },
            [](const SetTransactionType& a) {
                return QStringLiteral("setTransactionType(") + TapToPay::description(a.type) + QLatin1Char(')');
            },
            [](const StartTapToPayTransaction& a) { return withPayload("startTapToPayTransaction", a.setup); },
            [](const StartManualCardEntryTransaction& a) {
                return withPayload("startManualCardEntryTransaction", a.setup);
            },
            [](const ShowTransactionDeclined& a) { return withPayload("showTransactionDeclined", a.isShowing); },
            [](const SetTipAmount& a) { return withPayload("setTipAmount", a.tip); },
            [](const TapToPayEvent& a) { return withPayload("tapToPayEvent", a.event); },
            [](const TapToPayFailed& a) { return withPayload("tapToPayFailed", a.error); },
            [](const TapToPayComplete& a) {
                return QStringLiteral("tapToPayComplete(ReadResult(id: \"") + a.result.id() + QStringLiteral("\"))");
            },
            [](const TransactionComplete& a) { return withPayload("transactionComplete", a.result); },
            [](const ReceiveKeptSaleSync& a) { return withPayload("receiveKeptSaleSync", a.result); },
            [](const TransactionDeclined& a) { return withPayload("transactionDeclined", a.code); },
            [](const ResetPaymentState& a) {
                return QStringLiteral("resetPaymentState(navigateBackToPresale: %1, resetAmount: %2)")
                    .arg(Describe::value(a.navigateBackToPresale), Describe::value(a.resetAmount));
            },
            [](const CloseTapToPay& a) { return QStringLiteral("closeTapToPay(") + reasonText(a.reason) + QLatin1Char(')'); },
            [](const Postsale& a) {
                return QStringLiteral("postsale(") + ::QM::Postsale::description(a.action) + QLatin1Char(')');
            },
            [](const SynchronizeNavigation& a) { return withPayload("synchronizeNavigation", a.navigation); },
            [](const ReceiveTransactionsResponse& a) { return withPayload("receiveTransactionsResponse", a.result); },
            [](const SelectTransaction& a) { return withPayload("selectTransaction", a.transaction); },
            [](const TransactionDetails& a) {
                return QStringLiteral("transactionDetails(") + ::QM::TransactionDetails::description(a.action) +
                       QLatin1Char(')');
            },
            [](const OpenURL& a) { return withPayload("openURL", a.url); },
            // The typed card: its text form keeps only the number's last four digits.
            [](const StartManualCardProcessor& a) { return withPayload("startManualCardProcessor", a.details); },
            [](const ManualCardEntryFailed& a) { return withPayload("manualCardEntryFailed", a.error); },
            [](const EnableTips& a) { return withPayload("enableTips", a.isEnabled); },
            [](const EnableSalesTax& a) { return withPayload("enableSalesTax", a.isEnabled); },
            [](const EnableSalesTaxForThisTransaction& a) {
                return withPayload("enableSalesTaxForThisTransaction", a.isEnabled);
            },
            [](const SetTaxRate& a) { return withPayload("setTaxRate", a.rate); },
            // A card reference stands for the card: never shown.
            [](const SetCardRef&) { return QStringLiteral("setCardRef(<redacted>)"); },
            [](const SetKountSessionID& a) { return withPayload("setKountSessionID", a.sessionID); },
            [](const Start&) { return QStringLiteral("start"); },
            [](const FetchStatus&) { return QStringLiteral("fetchStatus"); },
            [](const SetupProcessor&) { return QStringLiteral("setupProcessor"); },
            [](const PrepareTapToPay&) { return QStringLiteral("prepareTapToPay"); },
            [](const ReaderReady&) { return QStringLiteral("readerReady"); },
            [](const FirstTimeReaderReady&) { return QStringLiteral("firstTimeReaderReady"); },
            [](const LoadingFinished&) { return QStringLiteral("loadingFinished"); },
            [](const StartTransaction&) { return QStringLiteral("startTransaction"); },
            [](const StartProcessorTransaction&) { return QStringLiteral("startProcessorTransaction"); },
            [](const RetryTransaction&) { return QStringLiteral("retryTransaction"); },
            [](const ShowCancellationSupport&) { return QStringLiteral("showCancellationSupport"); },
            [](const CancellationSupportTryAgain&) { return QStringLiteral("cancellationSupportTryAgain"); },
            [](const CancellationSupportOpenManualCardEntry&) {
                return QStringLiteral("cancellationSupportOpenManualCardEntry");
            },
            [](const ShowSupport&) { return QStringLiteral("showSupport"); },
            [](const ShowSettings&) { return QStringLiteral("showSettings"); },
            [](const ShowTips&) { return QStringLiteral("showTips"); },
            [](const ShowTransactions&) { return QStringLiteral("showTransactions"); },
            [](const FetchTransactions&) { return QStringLiteral("fetchTransactions"); },
            [](const StartManualCardEntry&) { return QStringLiteral("startManualCardEntry"); },
            [](const CardEducation&) { return QStringLiteral("cardEducation"); },
            [](const PhoneEducation&) { return QStringLiteral("phoneEducation"); },
            [](const FirstTimeSetup&) { return QStringLiteral("firstTimeSetup"); },
            [](const CalculateSalesTax&) { return QStringLiteral("calculateSalesTax"); },
        },
        action);
}

} // namespace

} // namespace QM::TapToPay
