#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>

#include <Quillmark/Mode.h>

#include "Architecture/Analytics/Analytics.h"
#include "Architecture/Analytics/AnalyticsEvent.h"
#include "Architecture/Namespace.h"
#include "Core/Unimplemented.h"

namespace QM::Architecture {

// Analytics as a domain's effects reach it. The live value goes to an analytics wrapper (the
// kit's shared one in the entries); a test records the events. An endpoint never given
// reports itself by name.
struct AnalyticsService {
    std::function<void(const AnalyticsEvent&)> track = [](const AnalyticsEvent&) {
        Unimplemented::report(QStringLiteral("AnalyticsService.track"));
    };
    std::function<void(const QString& id, const Mode& mode, const QString& email)> identify =
        [](const QString&, const Mode&, const QString&) {
            Unimplemented::report(QStringLiteral("AnalyticsService.identify"));
        };
    // The merchant the events are attached to, if one signed in (the diagnostics show it).
    std::function<std::optional<Analytics::Identity>()> identity = []() -> std::optional<Analytics::Identity> {
        Unimplemented::report(QStringLiteral("AnalyticsService.identity"));
        return std::nullopt;
    };

    static AnalyticsService live(std::shared_ptr<Analytics> analytics) {
        AnalyticsService service;
        service.track = [analytics](const AnalyticsEvent& event) { analytics->track(event); };
        service.identify = [analytics](const QString& id, const Mode& mode, const QString& email) {
            analytics->identify(id, mode, email);
        };
        service.identity = [analytics] { return analytics->identity(); };
        return service;
    }

    // The live value over the kit's process-wide wrapper, which outlives every flow.
    static AnalyticsService liveShared() {
        return live(std::shared_ptr<Analytics>(&Analytics::shared(), [](Analytics*) {}));
    }
};

} // namespace QM::Architecture
