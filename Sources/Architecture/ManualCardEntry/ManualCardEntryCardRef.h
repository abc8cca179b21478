#pragma once

#include <optional>
#include <variant>

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <Quillmark/Mode.h>

#include "Architecture/ManualCardEntry/CardType.h"
#include "Architecture/ManualCardEntry/ManualCardEntryError.h"
#include "Architecture/ManualCardEntry/ManualCardEntrySettings.h"
#include "Architecture/ManualCardEntry/ManualCardExpandedProcessingDetails.h"
#include "Core/Json.h"
#include <Quillmark/Result.h>
#include "Architecture/Namespace.h"
#include "Core/Secret.h"

namespace QM::Architecture::ManualCardEntryCardRef {

// What the card-reference endpoint receives: PascalCase keys, the card number and security
// code held as secrets so that no text form shows them.
struct Request {
    qint64 userId = 0;
    qint64 groupId = 0;
    QString location;
    QString currencyCode = QStringLiteral("USD");
    CardType cardType = CardType::visa;
    Secret cardNumber;
    QString expirationMonth;
    QString expirationYear;
    Secret validationNum;

    // The month as typed and the year as four digits; nothing without a card type.
    static Result<Request, ManualCardEntryError> make(const ManualCardEntrySettings& settings,
                                                      const ManualCardExpandedProcessingDetails& details);
    QByteArray toJson() const;
};

struct Response {
    std::optional<QString> cardRef;
    QString cardType;
    std::optional<QString> errorCode;
    std::optional<QString> message;
    bool isDuplicate = false;
    bool isSuccessful = false;
    bool isError = false;

    static Result<Response, DecodingError> fromJson(Json::Value json, const Json::Path& path = {});
    // For the processing log line; the card reference itself is not shown.
    QString description() const;
    friend bool operator==(const Response&, const Response&) = default;
};

// A failure of the request: one of the manual card entry's errors, or an answer that did not
// decode.
using Failure = std::variant<ManualCardEntryError, DecodingError>;
QString describe(const Failure& failure);

// "https://" + the mode's payments host + the card-reference path. The setting
// "card_ref_base_url" replaces the scheme and host; in release mode it must be https.
QUrl endpointURL(const Mode& mode);

// Posts the card once: no redirect followed, nothing re-sent. Bounded by the setting
// "card_ref_timeout_ms" (60 s).
QCoro::Task<Result<Response, Failure>> requestCardRef(Mode mode, Secret apiKey, std::optional<QString> challengeToken,
                                                      ManualCardEntrySettings settings,
                                                      ManualCardExpandedProcessingDetails details);

} // namespace QM::Architecture::ManualCardEntryCardRef
