/*
 * Reads the support number from settings, formats a ten-character value for display, and opens tel
 * or telprompt dial URLs for it.
 */
#include "SupportScreens/Common/SupportPhone.h"

#include <QUrl>

#include "Core/SettingsTable.h"
#include "SupportScreens/Namespace.h"
#include "UI/URLOpener.h"

namespace QM::SupportScreens {

QString SupportPhone::number() { return SettingsTable::supportPhoneNumber.value(); }

QString SupportPhone::formatted() {
    const QString n = number();
    // Any other length is returned as it is; "0123456789" becomes "(012) 345-6789".
    if (n.size() != 10) return n;
    return QStringLiteral("(%1) %2-%3").arg(n.left(3), n.mid(3, 3), n.mid(6));
}

void SupportPhone::callSupport() {
    // Strict parsing rejects a malformed URL, and an invalid URL opens nothing.
    const QUrl url(QStringLiteral("tel://") + number(), QUrl::StrictMode);
    if (url.isValid()) UI::URLOpener::open(url);
}

void SupportPhone::callUs() {
    const QUrl url(QStringLiteral("telprompt://") + number(), QUrl::StrictMode);
    if (url.isValid()) UI::URLOpener::open(url);
}

} // namespace QM::SupportScreens
