#pragma once

#include <QString>

#include "Platform/Namespace.h"

namespace QM::Platform {

// Failures of one card read on a prepared reader session.
enum class ContactlessReadError {
    readCancelled = 1,
    readTimedOut,
    cardReadFailed,
    invalidAmount,
    invalidCurrencyCode,
    readerSessionExpired,
    readerSessionBusy,
};

inline constexpr const char* contactlessReadErrorDomain = "QM.ContactlessReadError";

QString caseName(ContactlessReadError error);
QString localizedDescription(ContactlessReadError error);

} // namespace QM::Platform
