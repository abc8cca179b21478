#pragma once

#include <QAbstractAnimation>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include "Harness/TestOutput.h"
#include "UI/StyleSheet.h"

using namespace QM::UI;

namespace QM::Test {

// Shows `widget` at a phone's size in the kit's default style.
inline void showAsPhone(QWidget* widget) {
    UI::StyleSheet::apply(widget);
    widget->resize(390, 844);
    widget->show();
    QApplication::setActiveWindow(widget); // so that fields take the keyboard
    QApplication::processEvents();
}

// What `widget` shows with the dialogs open over its window (an alert, a confirmation)
// centred on it, as a person sees them.
inline QImage shotWithDialogs(QWidget* widget) {
    QImage image = widget->grab().toImage();
    QPainter painter(&image);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == widget->window() || !top->isVisible() || !top->parentWidget() ||
            top->parentWidget()->window() != widget->window())
            continue;
        const QPixmap dialog = top->grab();
        const QSize logical = dialog.deviceIndependentSize().toSize();
        painter.fillRect(image.rect(), QColor(0, 0, 0, 60)); // the dimmed screen behind
        painter.drawPixmap((widget->width() - logical.width()) / 2, (widget->height() - logical.height()) / 2, dialog);
    }
    return image;
}

// Lets the entrances under `widget` (its fades and moves, not its endless loops) end.
inline bool waitForEntrances(QWidget* widget) {
    return QTest::qWaitFor(
        [widget] {
            for (auto* animation : widget->findChildren<QAbstractAnimation*>())
                if (animation->state() == QAbstractAnimation::Running && animation->loopCount() != -1) return false;
            return true;
        },
        5000);
}

// Saves a picture of `widget` for a person to look at, styled as the kit styles it, once its
// entrances have ended, with any dialog open over it.
inline void saveShot(QWidget* widget, const QString& name) {
    if (widget->styleSheet().isEmpty()) UI::StyleSheet::apply(widget);
    QApplication::processEvents();
    waitForEntrances(widget);
    shotWithDialogs(widget).save(QDir(outputDirectory()).filePath(name + QStringLiteral(".png")));
}

} // namespace QM::Test
