#pragma once

#include <chrono>

#include <QMetaType>
#include <QString>

#include "Platform/Namespace.h"
#include "Platform/ReaderSDK/VTPSaleResponse.h"

namespace QM::Platform::ReaderSDK {

// What the simulated reader device does next; tests set it through ReaderSimulator.
struct ReaderScript {
    enum class Initialization {
        connect,     // initialisation accepted, then deviceDidConnect
        deviceError, // initialisation accepted, then deviceDidError
        refuse,      // initializeWithConfiguration returns false
        silent,      // accepted, and no device callback ever comes
    };
    enum class Sale {
        approve,
        decline,
        error,                // error handler with an error
        errorWithoutError,    // error handler without an error
        noResponse,           // completion without a response
        disconnect,           // the reader drops mid-sale: deviceDidDisconnect, then the error handler
        missingTransactionID, // approved, host without a transaction id
        missingCard,          // approved, no card in the response
        silent,               // the sale is taken, and neither handler is ever called
    };

    Initialization initialization = Initialization::connect;
    std::chrono::milliseconds initializationDelay{200};
    Sale sale = Sale::approve;
    std::chrono::milliseconds saleDelay{300};
    // The sale's answer waits for ReaderSimulator::answerHeldSale instead of the delay.
    bool holdSale = false;
    QString declineCode = QStringLiteral("20");
    QString declineMessage = QStringLiteral("Declined");
    // The status a declined sale's response carries.
    VTPTransactionStatus declineStatus = VTPTransactionStatus::declined;
    // A misbehaving device: every callback is delivered twice.
    bool repeatCallbacks = false;
    bool refuseDeinitialize = false;
};

} // namespace QM::Platform::ReaderSDK

Q_DECLARE_METATYPE(QM::Platform::ReaderSDK::ReaderScript::Initialization)
Q_DECLARE_METATYPE(QM::Platform::ReaderSDK::ReaderScript::Sale)
