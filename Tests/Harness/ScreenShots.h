#pragma once

#include <cstdlib>

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include "Harness/OutsideMarkup.h"
#include "Harness/EventTimeout.h"
#include "Harness/TestOutput.h"
#include "UI/StyleSheet.h"
#include "UI/ViewController.h"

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

// Lets the entrances under `widget` (its fades and moves, not its endless loops nor a busy
// bar's animation, which has no end) end.
inline bool waitForEntrances(QWidget* widget) {
    return QTest::qWaitFor(
        [widget] {
            for (auto* animation : widget->findChildren<QAbstractAnimation*>())
                if (animation->state() == QAbstractAnimation::Running && animation->totalDuration() != -1) return false;
            return true;
        },
        eventTimeoutMs);
}

// Saves a picture of `widget` as it is, once its entrances have ended, with any dialog open over
// it; gives it back for the test to check. Every screen pictured is checked too: a label in it
// that lays out its text as markup the kit did not write fails the test.
inline QImage savePicture(QWidget* widget, const QString& name) {
    QApplication::processEvents();
    waitForEntrances(widget);
    QImage shot = shotWithDialogs(widget);
    shot.save(QDir(outputDirectory()).filePath(name + QStringLiteral(".png")));
    if (const QStringList markup = labelsShowingMarkup(widget); !markup.isEmpty())
        QTest::qFail(qPrintable(name + QStringLiteral(": labels lay out markup: ") + markup.join(QStringLiteral("; "))),
                     __FILE__, __LINE__);
    return shot;
}

// Saves a picture of `widget` for a person to look at, styled as the kit styles it (see
// savePicture).
inline QImage saveShot(QWidget* widget, const QString& name) {
    if (widget->styleSheet().isEmpty()) UI::StyleSheet::apply(widget);
    return savePicture(widget, name);
}

// Puts `flow` over the host's `window` at a phone's size as the kit's entry does: styled, through
// a root that only presents. The sheets it presents then come over the host's window with the
// look they have there, unlike over a flow that is a window of its own; a picture of `window`
// (savePicture: a host's window is not the kit's to style) shows them as the merchant sees them.
inline void presentOverAHost(QWidget* window, UI::ViewController* flow, const Style& style = Style::defaultStyle()) {
    window->resize(390, 844);
    window->show();
    QApplication::setActiveWindow(window);
    auto* root = new UI::ViewController(window);
    root->hide();
    UI::StyleSheet::apply(flow, style);
    root->present(flow);
    QApplication::processEvents();
}

// The colour of the picture at a point of `child`, a widget inside the pictured `widget`.
inline QColor pixelAt(const QImage& shot, QWidget* widget, QWidget* child, QPoint point) {
    const QPoint at = child->mapTo(widget, point);
    const qreal ratio = shot.devicePixelRatio();
    return shot.pixelColor(QPoint(qRound(at.x() * ratio), qRound(at.y() * ratio)));
}

// Whether two colours are the same to the eye (a step or two of rounding apart).
inline bool sameColor(const QColor& a, const QColor& b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The buttons under `root`, shown or not, that have none of the kit's looks (the platform's
// grey), by object name and text. A text field's own clear mark is part of the field.
inline QStringList buttonsWithoutKitLook(QWidget* root) {
    QStringList out;
    for (auto* button : root->findChildren<QAbstractButton*>())
        if (!qobject_cast<QLineEdit*>(button->parentWidget()) &&
            !UI::StyleSheet::buttonLooks().contains(button->property("qmStyle").toString()))
            out << button->objectName() + QLatin1Char(' ') + button->text();
    return out;
}

// How many pixels of the picture within `child`'s area have `color` (its text, its mark).
inline int pixelsOf(const QImage& shot, QWidget* widget, QWidget* child, const QColor& color, int tolerance = 12) {
    const qreal ratio = shot.devicePixelRatio();
    const QRect area(child->mapTo(widget, QPoint(0, 0)) * ratio, child->size() * ratio);
    int count = 0;
    for (int y = std::max(0, area.top()); y <= std::min(shot.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(shot.width() - 1, area.right()); ++x)
            if (sameColor(shot.pixelColor(x, y), color, tolerance)) ++count;
    return count;
}

// `color` at `opacity` over `background`, as a pale fill shows on a screen.
inline QColor over(const QColor& background, const QColor& color, double opacity) {
    auto mix = [opacity](int c, int b) { return qRound(c * opacity + b * (1 - opacity)); };
    return QColor(mix(color.red(), background.red()), mix(color.green(), background.green()),
                  mix(color.blue(), background.blue()));
}

} // namespace QM::Test
