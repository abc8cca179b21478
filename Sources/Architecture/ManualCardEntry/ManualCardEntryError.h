#pragma once

#include <QString>

#include "Architecture/Namespace.h"

namespace QM::Architecture {

// The one failure of the manual card path. Four cases carry an error, kept as its
// description: two errors are equal when those descriptions are.
struct ManualCardEntryError {
    enum class Kind {
        cardRefUrlSessionError,
        turnstileLoadFailed,
        cardRefError,
        kountError,
        timeout,
        turnstileBadMessageName,
        turnstileError,
        turnstileNoTokenInJSON,
        turnstileNoErrorInJSON,
        missingSettingsOrDetails,
        cardRefNoBodyError,
        cardRefHttpError,
        cardRefNotFoundError,
        cardRefSaysItIsError,
        cardRefBadCardType,
        kountGeneralError,
    };

    Kind kind = Kind::timeout;
    QString carriedError; // the carried error's description, for the four cases with one

    static ManualCardEntryError of(Kind kind) { return {kind, {}}; }
    static ManualCardEntryError carrying(Kind kind, QString error) { return {kind, std::move(error)}; }

    bool carriesError() const;
    // The error code is the case's position, as when bridged to a platform error.
    int code() const { return static_cast<int>(kind); }
    QString caseName() const;
    // Case name with its payload, as the analytics "description" property carries it.
    QString description() const;
    QString localizedDescription() const;

    friend bool operator==(const ManualCardEntryError& a, const ManualCardEntryError& b) {
        return a.kind == b.kind && (!a.carriesError() || a.carriedError == b.carriedError);
    }
};

} // namespace QM::Architecture
