/*
 * Holds one backend route as a variant of eleven payload structs and builds it through one static
 * factory per route. Resource.cpp turns the held alternative into an id, path, method and body.
 * Defaulted equality compares the alternative first and then its payload. Routes built from equal
 * arguments therefore compare equal.
 */
#pragma once

#include <optional>
#include <variant>

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include "API/Models/TokenLoginRequest.h"
#include "API/Models/TransactionRequests.h"
#include "API/Namespace.h"
#include "API/Routes/ResourceID.h"

namespace QM::API {

// One backend route with its payload.
struct Resource {
    // Each wrapper's defaulted equality needs its payload type to supply operator==; otherwise
    // Resource's own defaulted equality will not compile.
    struct TokenLogin {
        TokenLoginRequest request;
        friend bool operator==(const TokenLogin&, const TokenLogin&) = default;
    };
    struct Receipt {
        ReceiptRequest request;
        friend bool operator==(const Receipt&, const Receipt&) = default;
    };
    struct CreateTransaction {
        CreateTransactionRequest request;
        friend bool operator==(const CreateTransaction&, const CreateTransaction&) = default;
    };
    struct CreateDirectPaymentTransaction {
        CreateDirectPaymentTransactionRequest request;
        friend bool operator==(const CreateDirectPaymentTransaction&, const CreateDirectPaymentTransaction&) = default;
    };
    struct SyncTransaction {
        SyncTransactionRequest request;
        friend bool operator==(const SyncTransaction&, const SyncTransaction&) = default;
    };
    // Cancel and refund carry only the uuid, which goes into the path; body() gives them no JSON.
    struct CancelTransaction {
        QUuid uuid;
        friend bool operator==(const CancelTransaction&, const CancelTransaction&) = default;
    };
    struct RefundTransaction {
        QUuid uuid;
        friend bool operator==(const RefundTransaction&, const RefundTransaction&) = default;
    };
    struct UpdateSettings {
        UpdateSettingsRequest request;
        friend bool operator==(const UpdateSettings&, const UpdateSettings&) = default;
    };
    // These three routes have no payload, so any two values of the same one are equal.
    struct Status {
        friend bool operator==(const Status&, const Status&) = default;
    };
    struct Transactions {
        friend bool operator==(const Transactions&, const Transactions&) = default;
    };
    struct VirtualTerminalURL {
        friend bool operator==(const VirtualTerminalURL&, const VirtualTerminalURL&) = default;
    };

    // id() maps each alternative to its route name.
    std::variant<TokenLogin, Receipt, CreateTransaction, CreateDirectPaymentTransaction, SyncTransaction,
                 CancelTransaction, RefundTransaction, UpdateSettings, Status, Transactions, VirtualTerminalURL>
        value;

    // The braces initialize the variant member from the wrapper, so each factory fixes which
    // alternative is held. For example, cancelTransaction(u) holds CancelTransaction with uuid u.
    static Resource tokenLogin(TokenLoginRequest r) { return {TokenLogin{std::move(r)}}; }
    static Resource receipt(ReceiptRequest r) { return {Receipt{std::move(r)}}; }
    static Resource createTransaction(CreateTransactionRequest r) { return {CreateTransaction{std::move(r)}}; }
    static Resource createDirectPaymentTransaction(CreateDirectPaymentTransactionRequest r) {
        return {CreateDirectPaymentTransaction{std::move(r)}};
    }
    static Resource syncTransaction(SyncTransactionRequest r) { return {SyncTransaction{std::move(r)}}; }
    static Resource cancelTransaction(QUuid uuid) { return {CancelTransaction{uuid}}; }
    static Resource refundTransaction(QUuid uuid) { return {RefundTransaction{uuid}}; }
    static Resource updateSettings(UpdateSettingsRequest r) { return {UpdateSettings{std::move(r)}}; }
    static Resource status() { return {Status{}}; }
    static Resource transactions() { return {Transactions{}}; }
    static Resource virtualTerminalURL() { return {VirtualTerminalURL{}}; }

    // Visits the variant with one lambda per alternative.
    ResourceID id() const;
    // Relative to the base URL; uuids in their canonical upper-case text.
    QString path() const;
    // Decided from id(): four POST, four PUT and three GET routes.
    QByteArray method() const;
    // The JSON body of the six routes that carry one.
    std::optional<QJsonObject> body() const;

    // Different alternatives are never equal. Two cancelTransaction values with the same uuid are
    // equal, and status() always equals status().
    friend bool operator==(const Resource&, const Resource&) = default;
};

} // namespace QM::API
