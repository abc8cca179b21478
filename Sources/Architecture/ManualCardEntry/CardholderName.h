#pragma once

#include <optional>

#include <QSet>
#include <QString>

#include "Architecture/Namespace.h"

namespace QM::Architecture::CardholderName {

// Common given and family names, upper case, letters only.
const QSet<QString>& nameWords();
// Words that cards print and that are never part of a name.
const QSet<QString>& stopWords();

// A line of two or three distinct words, one of them a known name and none a card word;
// the line comes back exactly as recognised.
std::optional<QString> parse(const QString& text);

} // namespace QM::Architecture::CardholderName
