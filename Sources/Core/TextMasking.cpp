/*
 * Finds and replaces the values of "qm-auth" query items: the URL overload rebuilds its query from
 * the list the list overload returns, percent-encoding each name and value, and the masking
 * function hides each such value in a text, both raw and percent-encoded.
 */
#include "Core/TextMasking.h"

#include <QStringList>

#include "Core/Namespace.h"

namespace QM::Core {

QString maskMiddle(const QString& text) {
    // Up to eight characters come back whole, as four at each end would show them all; nine,
    // "abcdefghi", give "abcd********fghi".
    if (text.size() < 9) return text;
    return text.left(4) + QStringLiteral("********") + text.right(4);
}

QList<QueryItem> replacingAuthQueryItem(const QList<QueryItem>& items, const QString& value) {
    QList<QueryItem> out;
    out.reserve(items.size());
    for (const auto& item : items)
        out.append(item.first == QLatin1String("qm-auth") ? QueryItem{item.first, value} : item);
    return out;
}

std::optional<QUrl> replacingAuthQueryItem(const QUrl& url, const std::optional<QString>& token) {
    // With no token, even an invalid URL comes back as it is.
    if (!token) return url;
    if (!url.isValid()) return std::nullopt;
    const QUrlQuery query(url);
    QStringList parts;
    // Encode each value ourselves so that a token holding '&', '=' or '+' stays one value.
    for (const auto& item : replacingAuthQueryItem(query.queryItems(QUrl::FullyDecoded), *token))
        parts.append(
            QString::fromLatin1(QUrl::toPercentEncoding(item.first) + '=' + QUrl::toPercentEncoding(item.second)));
    QUrl result(url);
    if (url.hasQuery()) result.setQuery(parts.join(QLatin1Char('&')), QUrl::StrictMode);
    return result.isValid() ? std::optional<QUrl>(result) : std::nullopt;
}

QString maskingAuthTokens(QString text, const QUrl& url) {
    for (const QString& token : QUrlQuery(url).allQueryItemValues(QStringLiteral("qm-auth"), QUrl::FullyDecoded)) {
        if (token.isEmpty()) continue;
        text.replace(token, QStringLiteral("********"));
        // The percent-encoded spelling too, the form a token takes inside a URL's text.
        text.replace(QString::fromLatin1(QUrl::toPercentEncoding(token)), QStringLiteral("********"));
    }
    return text;
}

} // namespace QM::Core
