#pragma once

#include <memory>

#include <QStringList>

#include "Architecture/TapToPay/TapToPayReducer.h"
#include "Core/Clock.h"
#include "Harness/TestBackend.h"
#include "Harness/TestStore.h"
#include "TapToPayStateFields.h"

using namespace QM::Architecture;

namespace QM::DomainTest {

using TapToPayTestStore = Test::TestStore<TapToPay::State, TapToPay::Action, TapToPay::Environment>;

// The Tap to Pay services as test clients that record what the flow asked of them: the test
// backend answers routes, no server, no waits, the test clock. The processors and the reader
// are the test's to give: a step that needs one it did not give fails by name.
struct DomainFakes {
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    std::shared_ptr<Test::TestBackend> backend =
        Test::TestBackend::make(clock, Mode::prerelease(Mode::PrereleaseEnvironment::staging));
    QStringList trackedEvents;
    QStringList identities;
    QList<DismissalReason> dismissals;
    QList<QUrl> openedURLs;
    double minimumLoadingTime = 0;
    // Given by the tests that reach them; closing tears them down whether or not they were reached.
    FiservClient fiserv = [] {
        FiservClient client;
        client.removeNotificationObservers = [] {};
        return client;
    }();
    TriPOSClient triPOS = [] {
        TriPOSClient client;
        client.deinitialize = [] {};
        return client;
    }();
    PaymentSessionClient paymentSession;

    TapToPay::Environment environment(bool onboarded = true) {
        TapToPay::Environment environment;
        environment.api = backend->client();
        environment.defaults = Defaults::inMemory();
        environment.defaults.setPreviouslyOnboarded(onboarded);
        environment.dismiss = [this](DismissalReason reason) { dismissals.append(reason); };
        environment.openURL = [this](const QUrl& url) { openedURLs.append(url); };
        environment.clock = clock;
        environment.fiserv = fiserv;
        environment.triPOS = triPOS;
        environment.paymentSession = paymentSession;
        environment.minimumLoadingTime = [this] { return minimumLoadingTime; };
        environment.analytics.track = [this](const AnalyticsEvent& event) { trackedEvents.append(eventName(event)); };
        environment.analytics.identify = [this](const QString& id, const Mode&, const QString& email) {
            identities.append(id + QLatin1Char(' ') + email);
        };
        return environment;
    }

    TapToPayTestStore store(TapToPay::State initial = TapToPay::State::initial(false), bool onboarded = true) {
        initial.isPreviouslyOnboarded = onboarded; // as the entry reads it from the defaults
        return TapToPayTestStore(std::move(initial), TapToPay::reducer(), environment(onboarded));
    }
};

} // namespace QM::DomainTest
