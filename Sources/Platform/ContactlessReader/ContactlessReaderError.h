#pragma once

#include <QString>

#include "Platform/Namespace.h"

namespace QM::Platform {

// Failures of the contactless reader itself: linking an account and preparing a session.
enum class ContactlessReaderError {
    invalidToken = 1,
    accountNotLinked,
    accountAlreadyLinked,
    accountLinkingFailed,
    notReady,
    networkError,
    serviceConnectionError,
    prepareFailed,
};

inline constexpr const char* contactlessReaderErrorDomain = "QM.ContactlessReaderError";

QString caseName(ContactlessReaderError error);
QString localizedDescription(ContactlessReaderError error);

} // namespace QM::Platform
