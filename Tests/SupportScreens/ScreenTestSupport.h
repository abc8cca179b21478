#pragma once

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

#include "Platform/Device/DeviceInfo.h"
#include "Support/Content/Package.h"
#include "Support/TestOutput.h"
#include "UI/StyleSheet.h"

namespace QM::Test {

// Saves what `widget` shows, for a person to look at.
inline void saveScreenshot(QWidget* widget, const QString& name) {
    if (widget->styleSheet().isEmpty()) UI::StyleSheet::apply(widget);
    QApplication::processEvents();
    widget->grab().save(QDir(outputDirectory()).filePath(name + QStringLiteral(".png")));
}

// Carousels show only on system 16.7 and later.
inline void useSupportedSystem() { DeviceInfo::setOverride(DeviceInfo::Key::systemVersion, QStringLiteral("17.2")); }

inline Support::Page page(const QString& id, std::optional<double> duration, const QString& title = {}) {
    Support::Page p;
    p.id = id;
    p.title = title.isEmpty() ? QStringLiteral("Page ") + id : title;
    p.content = QStringLiteral("Hold the card **still** near the top of the phone.");
    p.duration = duration;
    return p;
}

inline Support::Package packageWithSet(const QString& key, QList<Support::Page> pages, QStringList ids = {},
                                       bool offsetRandomly = false) {
    Support::Package package;
    package.settings = Support::Settings{};
    if (ids.isEmpty())
        for (const auto& p : pages) ids << p.id;
    package.pages = std::move(pages);
    package.pageSets = {Support::PageSet{key, ids, false, offsetRandomly, std::nullopt}};
    return package;
}

} // namespace QM::Test
