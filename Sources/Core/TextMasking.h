#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include "Core/Namespace.h"

namespace QM::Core {

// A token in a text form: short texts as they are, longer ones as their first
// four characters, "********" and their last four.
QString maskMiddle(const QString& text);

using QueryItem = std::pair<QString, QString>;

// Every item named exactly "qm-auth" gets the value; order kept, nothing added.
QList<QueryItem> replacingAuthQueryItem(const QList<QueryItem>& items, const QString& value);

// The URL with its "qm-auth" query item set to the token; the URL unchanged for no token.
std::optional<QUrl> replacingAuthQueryItem(const QUrl& url, const std::optional<QString>& token);

// The text with every value of the URL's "qm-auth" items, plain or percent-encoded, as "********".
QString maskingAuthTokens(QString text, const QUrl& url);

} // namespace QM::Core
