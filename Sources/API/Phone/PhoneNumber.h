#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "API/Namespace.h"

namespace QM::API {

// A phone number parsed by the phone-number library, as much of it as the
// receipt route and the display need.
struct PhoneNumber {
    quint32 countryCode = 0;
    quint64 nationalNumber = 0;
    // Numbers such as Italian ones keep a leading zero in their national form.
    bool italianLeadingZero = false;
    int numberOfLeadingZeros = 1;
    QString extension;

    // Parses text for a default region ("US"); absent when it is no number.
    static std::optional<PhoneNumber> parse(const QString& text, const QString& region);
    // Whether the number exists in the numbering plan of its country code; a text can
    // parse as digits and still reach no one.
    bool isValid() const;
    // The two-letter regions the library knows, sorted.
    static QStringList supportedRegions();
    // "+" country code, national significant number; no extension.
    QString e164() const;
    // As-you-type display formatting for the device's default region.
    static std::optional<QString> formatAsYouType(const QString& text);
    // The same for a given region, as a field formats what is typed in it.
    static std::optional<QString> formatAsYouType(const QString& text, const QString& region);
    static QString defaultRegion();

    QString description() const { return e164(); }
    friend bool operator==(const PhoneNumber&, const PhoneNumber&) = default;
};

} // namespace QM::API
