#pragma once

#include <optional>

#include <QHashFunctions>
#include <QList>
#include <QString>

#include "Processors/Namespace.h"

namespace QM::Processors {

// A hardware model identifier such as "iPhone11,2": a family and two numbers.
struct DeviceType {
    enum class Family { iPhone = 0, iPad = 1, iPod = 2 };

    Family family = Family::iPhone;
    qint64 major = 0;
    qint64 minor = 0;

    // The whole text must be a family name, one or two digits, a comma and one or two digits.
    static std::optional<DeviceType> fromIdentifier(const QString& identifier);
    // Every identifier of the model table.
    static const QList<DeviceType>& knownTypes();

    QString identifier() const;

    friend bool operator==(const DeviceType&, const DeviceType&) = default;
    // Within one family by (major, minor); types of different families are unordered.
    friend bool operator<(const DeviceType& a, const DeviceType& b) {
        return a.family == b.family && (a.major < b.major || (a.major == b.major && a.minor < b.minor));
    }
    friend bool operator>(const DeviceType& a, const DeviceType& b) { return b < a; }
    friend bool operator<=(const DeviceType& a, const DeviceType& b) { return a.family == b.family && !(b < a); }
    friend bool operator>=(const DeviceType& a, const DeviceType& b) { return a.family == b.family && !(a < b); }
};

inline size_t qHash(const DeviceType& type, size_t seed = 0) {
    return qHashMulti(seed, static_cast<int>(type.family), type.major, type.minor);
}

} // namespace QM::Processors
