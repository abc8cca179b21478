#pragma once

#include <QList>
#include <QLocale>
#include <QString>

#include "Architecture/TransactionDetails/TransactionDetailsAction.h"
#include "Architecture/TransactionDetails/TransactionDetailsState.h"
#include "Screens/Common/TapToPayStore.h"
#include "Screens/Namespace.h"

namespace QM::Screens {

// One payment's summary, on the postsale sheet or its details screen: the details' state and
// actions as they are, scoped from the details' store (not the flow's), none of the domain's services.
struct TransactionSummaryViewStore {
    using ViewState = TransactionDetails::State;
    using ViewAction = TransactionDetails::Action;
    using Store = ViewStoreOf<ViewState, ViewAction>;

    // Where a payment is summed up: the postsale sheet right after the charge, or its details screen.
    enum class Configuration { success, details };

    // The details' store in a summary's form: the same state and actions, none of the domain's services;
    // its events go where `environment` says.
    template <class E>
    static std::shared_ptr<Store>
    scope(const std::shared_ptr<QM::Core::Store<TransactionDetails::State, TransactionDetails::Action, E>>& store,
          Screens::ViewEnvironment environment) {
        return store->withEnvironment(std::move(environment));
    }

    // A summary's store over another one, with its view environment.
    static std::shared_ptr<Store> scope(const std::shared_ptr<Store>& store) {
        return scope(store, store->environment());
    }

    // One labelled line of the payment's properties.
    struct PropertyRow {
        QString title;
        QString symbol; // empty: the title alone
        QString value;
        bool bold = false;
        friend bool operator==(const PropertyRow&, const PropertyRow&) = default;
    };

    // The properties as shown, in order; a divider sits before "Total". The subtotal is
    // the total less tip and tax, in Decimal so no cent is lost to rounding.
    static QList<PropertyRow> properties(const Transaction& transaction, const QLocale& locale = QLocale());

    // The cancel or refund offered, and the banner, only on the details screen and only as the
    // backend last reported the payment's status.
    static bool canCancel(Configuration c, const Transaction& t) {
        return c == Configuration::details && t.status == Transaction::Status::cancelable;
    }
    static bool canRefund(Configuration c, const Transaction& t) {
        return c == Configuration::details && t.status == Transaction::Status::refundable;
    }
    static bool isCanceledOrRefunded(Configuration c, const Transaction& t) {
        return c == Configuration::details &&
               (t.status == Transaction::Status::canceled || t.status == Transaction::Status::refunded);
    }

    // The headline of the postsale card: "$10.83 Received".
    static QString receivedHeadline(const Transaction& t) { return t.formattedAmount + QStringLiteral(" Received"); }
};

} // namespace QM::Screens
