#pragma once

#include <memory>

#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include "API/QuillmarkAPI.h"
#include "Architecture/TapToPay/TapToPayReducer.h"
#include "Core/Clock.h"
#include "Platform/AnalyticsClient/AnalyticsClient.h"
#include "Harness/TestStore.h"

namespace QM::DomainTest {

using TapToPayTestStore = Test::TestStore<TapToPay::State, TapToPay::Action, TapToPay::Environment>;

// The Tap to Pay services as fakes that record what the flow asked of them: no server, no
// waits, the test clock. The backend client is made but never reached by the domain tests.
struct DomainFakes {
    QTemporaryDir settingsDir;
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    QStringList trackedEvents;
    QList<DismissalReason> dismissals;
    QList<QUrl> openedURLs;

    TapToPay::Environment environment(bool onboarded = true) {
        TapToPay::Environment environment;
        environment.api =
            QuillmarkAPI::make(QStringLiteral("SUB-KEY"), Mode::release(), ResponseProvider::live(), true, std::nullopt,
                               [](LoginReason) -> QCoro::Task<Result<LoginCredential, QString>> {
                                   co_return Result<LoginCredential, QString>::failure(QStringLiteral("none"));
                               });
        environment.defaults = std::make_shared<Defaults>(
            std::make_shared<QSettings>(settingsDir.filePath("defaults.ini"), QSettings::IniFormat),
            QStringLiteral("co.quillmark.tapToPay."));
        environment.defaults->setPreviouslyOnboarded(onboarded);
        environment.dismiss = [this](DismissalReason reason) { dismissals.append(reason); };
        environment.openURL = [this](const QUrl& url) { openedURLs.append(url); };
        environment.clock = clock;
        environment.minimumLoadingTime = [] { return 0.0; };
        AnalyticsClient::Configuration analytics;
        analytics.log = [this](const QString& name) { trackedEvents.append(name); };
        environment.analytics = std::make_shared<Analytics>(std::make_unique<AnalyticsClient>(analytics));
        return environment;
    }

    TapToPayTestStore store(TapToPay::State initial = TapToPay::State::initial(false), bool onboarded = true) {
        initial.isPreviouslyOnboarded = onboarded; // as the entry reads it from the defaults
        return TapToPayTestStore(std::move(initial), TapToPay::reducer(), environment(onboarded));
    }
};

} // namespace QM::DomainTest
