#pragma once

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

#include "Core/Setting.h"
#include "Platform/AnalyticsClient/AnalyticsClient.h"
#include "Platform/Device/DeviceInfo.h"
#include "SupportContent/Package.h"
#include "SupportScreens/Common/Tracker.h"
#include "Harness/LocalDiagnosticsHosts.h"
#include "Harness/ScreenShots.h"
#include "Harness/TestOutput.h"
#include "UI/StyleSheet.h"

using namespace QM::SupportScreens;

namespace QM::Test {

// A screen's tracker over an analytics of the test's own: the names of the events it tracked, in
// order (each is posted as a notification too), and nothing sent anywhere.
struct TestTracker {
    std::shared_ptr<QStringList> events = std::make_shared<QStringList>();
    Tracker tracker;

    TestTracker() {
        AnalyticsClient::Configuration configuration;
        configuration.trackApplicationLifecycleEvents = false;
        configuration.log = [events = events](const QString& line) {
            *events << line.section(QStringLiteral(": "), 1);
        };
        tracker = Tracker(std::make_shared<Analytics>(std::make_unique<AnalyticsClient>(configuration)));
    }
};

// Saves what `widget` shows, with any dialog open over it, for a person to look at.
inline void saveScreenshot(QWidget* widget, const QString& name) { saveShot(widget, name); }

// Carousels show only on system 16.7 and later.
inline void useSupportedSystem() { DeviceInfo::setOverride(DeviceInfo::Key::systemVersion, QStringLiteral("17.2")); }

inline SupportContent::Page page(const QString& id, std::optional<double> duration, const QString& title = {}) {
    SupportContent::Page p;
    p.id = id;
    p.title = title.isEmpty() ? QStringLiteral("Page ") + id : title;
    p.content = QStringLiteral("Hold the card **still** near the top of the phone.");
    p.duration = duration;
    return p;
}

inline SupportContent::Package packageWithSet(const QString& key, QList<SupportContent::Page> pages,
                                              QStringList ids = {}, bool offsetRandomly = false) {
    SupportContent::Package package;
    package.settings = SupportContent::Settings{};
    if (ids.isEmpty())
        for (const auto& p : pages) ids << p.id;
    package.pages = std::move(pages);
    package.pageSets = {SupportContent::PageSet{key, ids, false, offsetRandomly, std::nullopt}};
    return package;
}

} // namespace QM::Test
