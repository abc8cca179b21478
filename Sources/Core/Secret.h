#pragma once

#include <QDebug>
#include <QString>

#include "Core/Namespace.h"

namespace QM::Core {

// A secret text (token, key, card number) whose text form never shows the value.
class Secret {
public:
    Secret() = default;
    explicit Secret(QString value) : value_(std::move(value)) {}

    const QString& reveal() const { return value_; }
    bool isEmpty() const { return value_.isEmpty(); }
    QString description() const { return QStringLiteral("<redacted>"); }

    friend bool operator==(const Secret&, const Secret&) = default;

private:
    QString value_;
};

inline QDebug operator<<(QDebug debug, const Secret& secret) { return debug << secret.description(); }

} // namespace QM::Core
