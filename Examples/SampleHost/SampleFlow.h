#pragma once

#include <memory>

#include <QWidget>

#include "Architecture/TapToPay/TapToPayReducer.h"
#include "Core/Store.h"
#include "Core/Subject.h"

class QLabel;
class QPlainTextEdit;

// The Tap to Pay flow on the kit's canned backend and simulated readers, with
// its loading screen and the state it reaches, so a person can drive it.
class SampleFlow : public QWidget {
    Q_OBJECT
public:
    using FlowStore = QM::Store<QM::TapToPay::State, QM::TapToPay::Action, QM::TapToPay::Environment>;

    explicit SampleFlow(QWidget* parent = nullptr);

    void start();
    void next();
    void charge();
    void close();
    const std::shared_ptr<FlowStore>& store() const { return store_; }

private:
    void show(const QM::TapToPay::State& state);

    std::shared_ptr<FlowStore> store_;
    QM::Subscription stateSubscription_;
    QM::Subscription actionSubscription_;
    QLabel* status_ = nullptr;
    QPlainTextEdit* actions_ = nullptr;
};
