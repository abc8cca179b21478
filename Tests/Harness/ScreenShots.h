#pragma once

#include <QApplication>
#include <QDir>
#include <QWidget>

#include "Harness/TestOutput.h"
#include "UI/StyleSheet.h"

namespace QM::Test {

// Shows `widget` at a phone's size in the kit's default style.
inline void showAsPhone(QWidget* widget) {
    UI::StyleSheet::apply(widget);
    widget->resize(390, 844);
    widget->show();
    QApplication::setActiveWindow(widget); // so that fields take the keyboard
    QApplication::processEvents();
}

// Saves a picture of `widget` for a person to look at, styled as the kit styles it.
inline void saveShot(QWidget* widget, const QString& name) {
    if (widget->styleSheet().isEmpty()) UI::StyleSheet::apply(widget);
    QApplication::processEvents();
    widget->grab().save(QDir(outputDirectory()).filePath(name + QStringLiteral(".png")));
}

} // namespace QM::Test
