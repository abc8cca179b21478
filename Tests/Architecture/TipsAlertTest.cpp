#include <QTest>

#include "Architecture/TapToPay/TapToPayEffects.h"
#include "DomainFakes.h"

using namespace QM;
using namespace QM::Architecture;
using namespace QM::DomainTest;
using namespace QM::Architecture::TapToPay;

// The tipping notice is shown once per installation: the flag lives in the host's standard
// settings, under its own key outside the flow's prefix, and the flow starts from it.
class TipsAlertTest : public QObject {
    Q_OBJECT

private slots:
    void shownOnceIsKeptInTheHostSettings() {
        DomainFakes fakes;
        auto environment = fakes.environment();
        const Defaults defaults = environment.defaults;
        QVERIFY(!defaults.hasShownTipsAlert());

        TapToPayTestStore store(State::initial(true), reducer(), std::move(environment));
        store.send(Actions::TipsAlertShown{}, [](State& s) { s.hasShownTipsAlert = true; });

        QVERIFY(defaults.flag(QStringLiteral("co.quillmark.TipsNotification")));
        QVERIFY(!defaults.flag(QStringLiteral("co.quillmark.tapToPay.co.quillmark.TipsNotification")));
        QVERIFY(defaults.hasShownTipsAlert());
    }
};

QTEST_MAIN(TipsAlertTest)
#include "TipsAlertTest.moc"
