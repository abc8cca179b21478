#pragma once

#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QWidget>

#include "Core/NotificationCenter.h"
#include "Core/Overloaded.h"
#include "Harness/ScreenShots.h"
#include "Platform/AnalyticsClient/AnalyticsClient.h"
#include "Screens/Transactions/TransactionSummaryViewStore.h"
#include "UI/StyleSheet.h"

using namespace QM::Screens;

namespace QM::Test {

// A payment as the backend would report it, on 5 June 2024 at noon where the test runs: the
// same day in every time zone.
inline Transaction payment(Transaction::Status status = Transaction::Status::final, bool canRequestReceipt = true) {
    Transaction t;
    t.uuid = QUuid::createUuid();
    t.createdOn = QDateTime(QDate(2024, 6, 5), QTime(12, 0));
    t.formattedAmount = QStringLiteral("$12.60");
    t.amount = Decimal::literal("12.60");
    t.status = status;
    t.card.logo = QStringLiteral("Visa");
    t.card.lastFour = QStringLiteral("4242");
    t.canRequestReceipt = canRequestReceipt;
    return t;
}

// An analytics of the test's own: its events are posted as notifications and sent nowhere.
inline std::shared_ptr<Analytics> testAnalytics() {
    return std::make_shared<Analytics>(std::make_unique<AnalyticsClient>(AnalyticsClient::Configuration{}));
}

// One payment's details store whose reducer records every action and keeps the typed
// contact and the receipt's visibility, as the domain would; nothing reaches a backend.
struct RecordingDetails {
    QList<TransactionDetails::Action> actions;
    std::shared_ptr<Screens::TransactionSummaryViewStore::Store> store;

    explicit RecordingDetails(TransactionDetails::State initial) {
        store = Screens::TransactionSummaryViewStore::Store::make(
            std::move(initial),
            Reducer<TransactionDetails::State, TransactionDetails::Action, Screens::ViewEnvironment>(
                [this](TransactionDetails::State& state, const TransactionDetails::Action& action,
                       Screens::ViewEnvironment&) {
                    actions << action;
                    if (const auto* receipt = std::get_if<TransactionDetails::Actions::Receipt>(&action)) {
                        std::visit(
                            overloaded{[&](const Receipt::Actions::ReceiptInput& a) { state.receipt.input = a.input; },
                                       [&](const Receipt::Actions::HideReceiptInput&) {
                                           state.receipt.inputVisibility = Receipt::InputVisibility::hiddenInput();
                                       },
                                       [](const auto&) {}},
                            receipt->action);
                    }
                    return std::optional<Effect<TransactionDetails::Action>>();
                }),
            Screens::ViewEnvironment{Tracker(testAnalytics())});
    }

    // Changes the state as the domain would, outside any action of the screen.
    void change(const std::function<void(TransactionDetails::State&)>& edit) {
        store->objectWillChange().send();
        edit(store->stateSubject().mutableValue());
        store->stateSubject().publish();
    }

    template <class Case>
    int count() const {
        return int(std::count_if(actions.begin(), actions.end(),
                                 [](const auto& a) { return std::holds_alternative<Case>(a); }));
    }
    QList<Receipt::Action> receiptActions() const {
        QList<Receipt::Action> out;
        for (const auto& a : actions)
            if (const auto* r = std::get_if<TransactionDetails::Actions::Receipt>(&a)) out << r->action;
        return out;
    }
};

// Counts the analytics notifications of one name.
struct Tracked {
    explicit Tracked(const QString& name)
        : subscription(
              NotificationCenter::defaultCenter().addObserver(name, [this](const Notification&) { ++count; })) {}
    int count = 0;
    Subscription subscription;
};

// The shown label's text; empty when there is none of that name.
inline QString shownText(QWidget* root, const char* name) {
    for (auto* label : root->findChildren<QLabel*>(QString::fromLatin1(name)))
        if (label->isVisible()) return label->text();
    return {};
}

inline void chooseInAlert(QMessageBox* alert, const QString& title) {
    for (auto* button : alert->buttons())
        if (button->text() == title) button->click();
}

} // namespace QM::Test
