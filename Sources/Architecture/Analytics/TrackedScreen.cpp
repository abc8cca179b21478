/*
 * Turns a tracked screen into the label analytics events show. The two support kinds put their
 * name in parentheses, so supportVideo("Intro") gives "Support Video (Intro)". Every other kind
 * has a fixed text and ignores the name.
 */
#include "Architecture/Analytics/TrackedScreen.h"

#include "Architecture/Namespace.h"

namespace QM::Architecture {

QString TrackedScreen::description() const {
    switch (kind) {
    case Kind::supportVideo: return QStringLiteral("Support Video (") + name + QLatin1Char(')');
    case Kind::supportArticle: return QStringLiteral("Support Article (") + name + QLatin1Char(')');
    case Kind::waitForTTPSetup: return QStringLiteral("Wait for TTP Setup");
    case Kind::waitForPaymentEnablement: return QStringLiteral("Wait for Payment Enablement");
    case Kind::waitForApprovalForTapToPay: return QStringLiteral("Wait for Approval for Tap to Pay");
    case Kind::waitForManualCardEntry: return QStringLiteral("Wait for Manual Card Processing");
    case Kind::support: return QStringLiteral("Support");
    case Kind::settings: return QStringLiteral("Settings");
    case Kind::payments: return QStringLiteral("Payments");
    }
    // Reached only for a value outside the enumerators, which yields an empty label.
    return {};
}

} // namespace QM::Architecture
