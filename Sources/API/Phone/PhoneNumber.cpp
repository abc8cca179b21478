/*
 * Wraps the phone-number library. parse turns text into the plain PhoneNumber struct, and
 * toLibrary builds the library's form back from it so that isValid and e164 can ask the library
 * about it. defaultRegion takes the region from the system locale, and two as-you-type formatters
 * render partly typed input. parse and both formatters refuse text longer than maximumTextLength
 * before the library sees it.
 */
#include "API/Phone/PhoneNumber.h"

#include <mutex>
#include <set>

#include <QLocale>

#include <phonenumbers/asyoutypeformatter.h>
#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

#include "API/Namespace.h"

namespace QM::API {

namespace {

using i18n::phonenumbers::PhoneNumberUtil;

// The longest text read as a number: the library's reading takes time that grows faster than
// the text, and no number with its punctuation comes near this.
constexpr qsizetype maximumTextLength = 250;

// Rebuilds the library's number from the stored fields only; the extension is not copied, so
// isValid and e164 never see it.
i18n::phonenumbers::PhoneNumber toLibrary(const PhoneNumber& number) {
    i18n::phonenumbers::PhoneNumber out;
    out.set_country_code(int(number.countryCode));
    out.set_national_number(number.nationalNumber);
    if (number.italianLeadingZero) {
        out.set_italian_leading_zero(true);
        // The zero count is set only with the flag, as the library keeps it only for numbers whose
        // national form has leading zeros.
        out.set_number_of_leading_zeros(number.numberOfLeadingZeros);
    }
    return out;
}

} // namespace

std::optional<PhoneNumber> PhoneNumber::parse(const QString& text, const QString& region) {
    if (text.size() > maximumTextLength) return std::nullopt;
    // The library instance is a process-wide singleton, made on first use.
    const PhoneNumberUtil* util = PhoneNumberUtil::GetInstance();
    i18n::phonenumbers::PhoneNumber parsed;
    // Every kind of parse failure yields absent; the kind is not kept.
    if (util->Parse(text.toStdString(), region.toStdString(), &parsed) != PhoneNumberUtil::NO_PARSING_ERROR)
        return std::nullopt;
    PhoneNumber number;
    number.countryCode = quint32(parsed.country_code());
    number.nationalNumber = parsed.national_number();
    number.italianLeadingZero = parsed.italian_leading_zero();
    // When the library leaves the count unset, 1 is stored, the struct's default, so such numbers
    // still compare equal with ==.
    number.numberOfLeadingZeros = parsed.has_number_of_leading_zeros() ? parsed.number_of_leading_zeros() : 1;
    number.extension = QString::fromStdString(parsed.extension());
    return number;
}

bool PhoneNumber::isValid() const { return PhoneNumberUtil::GetInstance()->IsValidNumber(toLibrary(*this)); }

QStringList PhoneNumber::supportedRegions() {
    std::set<std::string> regions;
    PhoneNumberUtil::GetInstance()->GetSupportedRegions(&regions);
    QStringList out;
    for (const auto& region : regions) out << QString::fromStdString(region);
    return out;
}

QString PhoneNumber::e164() const {
    std::string out;
    PhoneNumberUtil::GetInstance()->Format(toLibrary(*this), PhoneNumberUtil::E164, &out);
    return QString::fromStdString(out);
}

QString PhoneNumber::defaultRegion() {
    // "de_CH" gives "CH". A name with no underscore, such as "C", gives an empty section and falls
    // back to "US".
    const QString name = QLocale::system().name(); // "en_US"
    const QString region = name.section(QLatin1Char('_'), 1, 1);
    return region.size() == 2 ? region : QStringLiteral("US");
}

std::optional<QString> PhoneNumber::formatAsYouType(const QString& text) {
    if (text.size() > maximumTextLength) return std::nullopt;
    // One formatter per process; the library's formatter keeps state, so calls are serialised.
    static std::mutex mutex;
    // Built once, on the first call, with the region at that moment; a later change of the system
    // locale does not reach it.
    static std::unique_ptr<i18n::phonenumbers::AsYouTypeFormatter> formatter(
        PhoneNumberUtil::GetInstance()->GetAsYouTypeFormatter(defaultRegion().toStdString()));
    std::lock_guard lock(mutex);
    // Clear drops the digits left by the previous call, since every call shares this one
    // formatter.
    formatter->Clear();
    std::string result;
    // Each code point is fed in order, and result holds the formatting of everything so far, so it
    // ends as the whole text formatted. Input that produces nothing gives absent.
    for (const uint c : text.toUcs4()) formatter->InputDigit(static_cast<i18n::phonenumbers::char32>(c), &result);
    if (result.empty()) return std::nullopt;
    return QString::fromStdString(result);
}

std::optional<QString> PhoneNumber::formatAsYouType(const QString& text, const QString& region) {
    if (text.size() > maximumTextLength) return std::nullopt;
    // A fresh formatter owned by this call, so no lock or Clear is needed.
    std::unique_ptr<i18n::phonenumbers::AsYouTypeFormatter> formatter(
        PhoneNumberUtil::GetInstance()->GetAsYouTypeFormatter(region.toStdString()));
    std::string result;
    for (const uint c : text.toUcs4()) formatter->InputDigit(static_cast<i18n::phonenumbers::char32>(c), &result);
    if (result.empty()) return std::nullopt;
    return QString::fromStdString(result);
}

} // namespace QM::API
