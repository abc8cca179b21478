#pragma once

#include <optional>
#include <variant>

#include <QDateTime>
#include <QLocale>
#include <QString>

#include "API/Models/Transaction.h"
#include "Screens/Namespace.h"

namespace QM::Screens {

// The strip heading a canceled or refunded payment.
struct Banner {
    struct Canceled {
        QDateTime date;
        friend bool operator==(const Canceled&, const Canceled&) = default;
    };
    struct Refunded {
        QDateTime date;
        friend bool operator==(const Refunded&, const Refunded&) = default;
    };
    struct Custom {
        QString text;
        friend bool operator==(const Custom&, const Custom&) = default;
    };
    using Style = std::variant<Canceled, Refunded, Custom>;

    Style style;

    // A banner only for a canceled or refunded payment that says when the change was asked for.
    static std::optional<Banner> make(const Transaction& transaction);
    // The date in the locale's abbreviated form ("Jun 5, 2024" in American English).
    QString text(const QLocale& locale = QLocale()) const;

    friend bool operator==(const Banner&, const Banner&) = default;
};

} // namespace QM::Screens
