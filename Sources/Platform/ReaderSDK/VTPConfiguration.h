/*
 * Holds the reader SDK's settings as five value structs owned by one configuration object. Callers
 * fill them in place through the non-const accessors, and the SDK reads them through the const
 * ones. Every struct compares field by field, so two configurations are equal only when all five
 * parts match, including the host's key-value map.
 */
#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

#include "Platform/Namespace.h"

namespace QM::Platform::ReaderSDK {

// The SDK's configuration: five settable sub-configurations that
// initializeWithConfiguration reads.
class VTPConfiguration {
public:
    // The simulated SDK refuses initialisation unless applicationId, acceptorId, accountId and
    // accountToken are all non-empty.
    struct Host {
        QString applicationName;
        QString applicationVersion;
        QString applicationId;
        QString acceptorId;
        QString accountId;
        QString accountToken;
        // A QMap, so each key holds one value and iteration follows key order.
        QMap<QString, QVariant> values; // key-value settings such as "terminalProfileId"

        // The value comes first and the key second; setting an existing key replaces its value.
        void setValue(const QVariant& value, const QString& key) { values.insert(key, value); }
        // A missing key gives an invalid QVariant.
        QVariant value(const QString& key) const { return values.value(key); }
        friend bool operator==(const Host&, const Host&) = default;
    };
    struct Device {
        QString terminalId;
        int deviceType = 0;
        int terminalType = 0;
        bool isKeyedEntryAllowed = false;
        bool isContactlessEntryAllowed = false;
        friend bool operator==(const Device&, const Device&) = default;
    };
    struct Transaction {
        bool isGiftCardAllowed = false;
        int currencyCode = 0;
        int marketCode = 0;
        bool arePartialApprovalsAllowed = false;
        bool areDuplicateTransactionsAllowed = false;
        bool isCashbackAllowed = false;
        bool quickChipEnabled = false;
        bool isDebitAllowed = false;
        bool isEmvAllowed = false;
        friend bool operator==(const Transaction&, const Transaction&) = default;
    };
    struct Application {
        // The simulated SDK logs this number with the terminal id on initialisation.
        int mode = 0;
        QString idlePrompt;
        friend bool operator==(const Application&, const Application&) = default;
    };
    struct StoreAndForward {
        bool shouldTransactionsBeAutomaticallyForwarded = false;
        friend bool operator==(const StoreAndForward&, const StoreAndForward&) = default;
    };

    // Returns a reference into this object, so edits change the configuration itself, and the
    // reference stays valid only while the object lives.
    Host& hostConfiguration() { return host_; }
    Device& deviceConfiguration() { return device_; }
    Transaction& transactionConfiguration() { return transaction_; }
    Application& applicationConfiguration() { return application_; }
    StoreAndForward& storeAndForwardConfiguration() { return storeAndForward_; }

    const Host& hostConfiguration() const { return host_; }
    const Device& deviceConfiguration() const { return device_; }
    const Transaction& transactionConfiguration() const { return transaction_; }
    const Application& applicationConfiguration() const { return application_; }
    const StoreAndForward& storeAndForwardConfiguration() const { return storeAndForward_; }

    friend bool operator==(const VTPConfiguration&, const VTPConfiguration&) = default;

private:
    Host host_;
    Device device_;
    Transaction transaction_;
    Application application_;
    StoreAndForward storeAndForward_;
};

} // namespace QM::Platform::ReaderSDK
