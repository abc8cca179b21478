#include "Entry/Presentation.h"

#include <QPointer>
#include <QVersionNumber>

#include <Quillmark/QM.h>

#include "Core/HostCall.h"
#include "Architecture/TapToPay/TapToPayAction.h"
#include "Entry/Namespace.h"
#include "Platform/Device/DeviceInfo.h"
#include "Screens/TapToPay/TapToPayFlowController.h"
#include "UI/NavigationController.h"
#include "UI/StyleSheet.h"
#include "UI/TopViewController.h"
#include "UI/URLOpener.h"

namespace QM::Entry {

void presentModally(UI::ViewController* controller, const Configuration& configuration) {
    UI::ViewController* top = UI::topViewController();
    if (!top) {
        delete controller;
        return;
    }
    auto* navigation = qobject_cast<UI::NavigationController*>(controller);
    if (!navigation) navigation = new UI::NavigationController(controller);
    UI::StyleSheet::apply(navigation, configuration.style);
    navigation->setDismissesOnEscape(false); // a flow closes through its own Close
    top->present(navigation);
}

void dismissPresentedFlow(UI::ViewController* flow, DismissalReason reason, const Completion& completion) {
    // A flow started over this one (a release host may start a second) closes through its own
    // store, the innermost first: its host hears of it, rather than it going as a mere sheet. It is
    // stopped from outside, whatever ended the flow under it (a 401 there says nothing of its own).
    if (flow) {
        QList<QPointer<Screens::TapToPayFlowController>> over;
        for (auto* sheet : flow->presentedOver())
            if (auto* other = qobject_cast<Screens::TapToPayFlowController*>(sheet)) over << other;
        for (auto it = over.rbegin(); it != over.rend(); ++it)
            if (*it && (*it)->store()) (*it)->store()->send(TapToPay::Actions::CloseTapToPay{DismissalReason::stopped});
    }
    auto finish = [reason, completion] {
        const Core::HostCall host;
        if (completion) completion(reason);
    };
    if (!flow) {
        finish();
        return;
    }
    // The flow itself goes, with every sheet over it, its own or one of its screens'.
    if (flow->presentingViewController()) {
        flow->dismissItself(finish);
        return;
    }
    // Shown by the host, the flow stays the host's; the sheets it put over the host's window go.
    flow->dismissPresentedWithin();
    finish();
}

void openURLExternally(const QUrl& url) { UI::URLOpener::open(url); }

bool systemSupportsTapToPay() {
    return QVersionNumber::fromString(DeviceInfo::systemVersion()) >= QVersionNumber(16, 7);
}

} // namespace QM::Entry

namespace QM {

using namespace QM::Entry;

void stop() {
    UI::ViewController* top = UI::topViewController();
    if (!top) return;
    if (Entry::systemSupportsTapToPay()) {
        if (auto* flow = qobject_cast<Screens::TapToPayFlowController*>(top->presentedViewController())) {
            flow->store()->send(TapToPay::Actions::CloseTapToPay{DismissalReason::stopped});
            return;
        }
    }
    if (top->presentedViewController()) top->dismiss();
}
} // namespace QM
