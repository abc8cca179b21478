/*
 * Builds the two texts an internalError event reports from each error kind the kit raises, and
 * marks card reads the payer cancelled so that track can drop or rename them.
 */
#include "Architecture/Analytics/AnalyticsError.h"

#include "Architecture/Namespace.h"

namespace QM::Architecture {

namespace {

// Takes the first kind that matches; a processor error without an underlying error, or any other
// kind, gets a generic sentence carrying the kind's number.
QString localized(const APIError& error) {
    if (const auto* e = error.loginProviderError()) return e->localizedDescription;
    if (const auto* e = error.unknownError()) return e->localizedDescription;
    if (const auto* e = error.networkError()) return e->message;
    if (const auto* e = error.decodingError()) return e->description();
    if (const auto* e = error.processorError()) {
        if (const auto* underlying = e->underlyingError()) return underlying->localizedDescription;
    }
    return QStringLiteral("The operation couldn't be completed. (QM.APIError error %1.)")
        .arg(static_cast<int>(error.kind()));
}

} // namespace

AnalyticsError AnalyticsError::from(const APIError& error) {
    AnalyticsError result{localized(error), error.description()};
    // Only processor errors can set wrapsCancelledRead; every other kind leaves it false.
    if (const auto* processor = error.processorError()) result.wrapsCancelledRead = processor->isReadCancelled();
    return result;
}

AnalyticsError AnalyticsError::from(const PaymentCardReaderError& error) {
    return {QStringLiteral("The operation couldn't be completed. (QM.PaymentCardReaderError error %1.)")
                .arg(static_cast<int>(error.kind())),
            error.description()};
}

AnalyticsError AnalyticsError::from(const UnderlyingError& error) {
    AnalyticsError result{
        error.localizedDescription,
        QStringLiteral("%1 %2: %3").arg(error.domain, QString::number(error.code), error.localizedDescription)};
    result.isCancelledRead = error.isCancelledRead();
    return result;
}

AnalyticsError AnalyticsError::from(QString localizedDescription, QString description) {
    return {std::move(localizedDescription), std::move(description)};
}

} // namespace QM::Architecture
