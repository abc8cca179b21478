/*
 * Names a screen for analytics as a kind plus a name that only the two support kinds use. The
 * factories set the name just for those and of() leaves it empty. The defaulted equality compares
 * both kind and name, so two support videos with different names are unequal.
 */
#pragma once

#include <QString>

#include "Architecture/Namespace.h"

namespace QM::Architecture {

// The screen of the viewedScreen and screenTimerWarning events.
struct TrackedScreen {
    enum class Kind {
        supportVideo,
        supportArticle,
        waitForTTPSetup,
        waitForPaymentEnablement,
        waitForApprovalForTapToPay,
        waitForManualCardEntry,
        support,
        settings,
        payments,
    };

    Kind kind = Kind::support;
    QString name; // for supportVideo and supportArticle

    // Passing supportVideo or supportArticle here gives an empty name, which description() shows
    // as "Support Video ()".
    static TrackedScreen of(Kind kind) { return {kind, {}}; }
    static TrackedScreen supportVideo(QString name) { return {Kind::supportVideo, std::move(name)}; }
    static TrackedScreen supportArticle(QString name) { return {Kind::supportArticle, std::move(name)}; }

    QString description() const;
    friend bool operator==(const TrackedScreen&, const TrackedScreen&) = default;
};

} // namespace QM::Architecture
