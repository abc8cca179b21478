#pragma once

#include <QByteArray>
#include <QString>

#include <Quillmark/Result.h>
#include "Processors/Express/ExpressTransaction.h"
#include "Processors/Namespace.h"

namespace QM::Processors {

struct ExpressParseError {
    QString message;
    qint64 line = 0;
    qint64 column = 0;

    QString description() const;
    friend bool operator==(const ExpressParseError&, const ExpressParseError&) = default;
};

// Reads an XML sale answer. Values are trimmed; element names are matched
// exactly, the card's inside "Card" only. Anything that is not plain,
// well-formed XML of bounded size (a document type, entities, oversized
// text) is an error.
class ExpressTransactionParser {
public:
    static constexpr qsizetype maximumBodySize = 1024 * 1024;
    static constexpr qsizetype maximumValueLength = 4096;

    static Result<ExpressTransaction, ExpressParseError> parse(const QByteArray& data);
};

} // namespace QM::Processors
