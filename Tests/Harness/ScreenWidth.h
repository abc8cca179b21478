#pragma once

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QWidget>

#include "Harness/ScreenShots.h"
#include "UI/PlainLabel.h"

// Whether a screen keeps to its window's width whatever length the outside texts it shows
// have: a text is cut short or wrapped by the screen, never the screen widened by the text.
namespace QM::Test {

// The narrowest window the kit lays its screens out in: a small phone.
constexpr int narrowestWidth = 320;

// Shows `widget` as showAsPhone does, at the narrowest width.
inline void showAtNarrowestWidth(QWidget* widget) {
    showAsPhone(widget);
    widget->resize(narrowestWidth, 640);
    QApplication::processEvents();
}

// Why the screen in `window` does not keep to `width` (empty when it does), by the part that
// breaks it: the window grew wider, a scroll area scrolls sideways or lays its page out wider
// than it shows it, or a label shows its text past its sides (a text the label cut short counts
// as what it shows).
inline QStringList widthFaults(QWidget* window, int width = narrowestWidth) {
    QApplication::processEvents();
    const auto name = [](const QWidget* w) {
        return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    };
    QStringList out;
    if (window->width() > width) out << QStringLiteral("the window is %1 px wide").arg(window->width());
    for (auto* area : window->findChildren<QAbstractScrollArea*>()) {
        if (!area->isVisible()) continue;
        if (area->horizontalScrollBar()->isVisible()) out << name(area) + QStringLiteral(" scrolls sideways");
        const auto* scroll = qobject_cast<QScrollArea*>(area);
        if (scroll && scroll->widget() && scroll->widget()->width() > scroll->viewport()->width())
            out << QStringLiteral("%1 lays out %2 px in %3 px")
                       .arg(name(area))
                       .arg(scroll->widget()->width())
                       .arg(scroll->viewport()->width());
    }
    for (auto* label : window->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty() || label->textFormat() != Qt::PlainText) continue;
        const auto* plain = dynamic_cast<const UI::PlainLabel*>(label);
        const QString shown = plain ? plain->shownText() : label->text();
        const QRect room = label->contentsRect();
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect needs = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 1 << 24), flags, shown);
        if (needs.width() > room.width())
            out << QStringLiteral("%1 shows %2 px of text in %3 px")
                       .arg(name(label))
                       .arg(needs.width())
                       .arg(room.width());
    }
    return out;
}

// The wrapping labels under `window` whose lines need more height than the label has, with the
// heights: on a page that scrolls, a text wrapped into more lines is shown whole.
inline QStringList cutLines(QWidget* window) {
    QStringList out;
    for (auto* label : window->findChildren<QLabel*>())
        if (label->isVisible() && label->wordWrap() && label->heightForWidth(label->width()) > label->height())
            out << QStringLiteral("%1 shows %2 px of lines in %3 px")
                       .arg(label->objectName())
                       .arg(label->heightForWidth(label->width()))
                       .arg(label->height());
    return out;
}

// The width faults of `window` once its layouts have settled: none, or those still there after a
// generous wait (a widget shown or hidden lays its ancestors out again one event at a time).
inline QStringList settledWidthFaults(QWidget* window, int width = narrowestWidth) {
    if (QTest::qWaitFor([&] { return widthFaults(window, width).isEmpty(); }, eventTimeoutMs)) return {};
    return widthFaults(window, width);
}

// The cut lines of `window` once its layouts have settled: a label's height follows its width
// one layout pass after another.
inline QStringList settledCutLines(QWidget* window) {
    if (QTest::qWaitFor([&] { return cutLines(window).isEmpty(); }, eventTimeoutMs)) return {};
    return cutLines(window);
}

} // namespace QM::Test
