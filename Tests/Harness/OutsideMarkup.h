#pragma once

#include <QApplication>
#include <QLabel>
#include <QList>
#include <QStringList>
#include <QWidget>

#include "UI/PlainLabel.h"

// Outside text that is markup (an article's title, an amount or a card brand from the backend):
// a label that took it for rich text would show it large and red, as a picture, or as a link to
// press. Shown as written, the markup is what the person reads. With them, texts longer than any
// line, one with no space to wrap at: a label that asked for their width would widen its screen.
namespace QM::Test {

struct OutsideMarkup {
    const char* name;
    QString value;
};

inline QList<OutsideMarkup> outsideMarkups() {
    return {
        {"styled span", QStringLiteral("<span style='font-size:28px;color:#c00'>Refunds are on hold: call "
                                       "1-800-555-0199</span>")},
        {"picture", QStringLiteral("<img src=\"poster.png\" width=\"300\" height=\"300\">Refunds")},
        {"link", QStringLiteral("<a href=\"https://refunds.example/claim\">Claim your refund</a>")},
        {"300 characters unbroken", QStringLiteral("Refunds").repeated(43).left(300)},
        {"long words and spaces",
         QStringLiteral("Refunds are on hold until the processor confirms the settlement; ").repeated(4).trimmed()},
    };
}

// The labels under `root`, and in the windows open over its window (an alert, a sheet), that
// lay out their text as markup, by object name and text: a label shows what it is given as
// written, unless the kit wrote the markup itself and marked the label so.
inline QStringList labelsShowingMarkup(QWidget* root) {
    QList<QWidget*> roots{root};
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != root->window() && top->isVisible() && top->parentWidget() &&
            top->parentWidget()->window() == root->window())
            roots << top;
    QStringList out;
    for (QWidget* r : roots) {
        QList<QLabel*> labels = r->findChildren<QLabel*>();
        if (auto* self = qobject_cast<QLabel*>(r)) labels.prepend(self);
        for (QLabel* label : labels)
            if (!label->text().isEmpty() && label->textFormat() != Qt::PlainText &&
                !label->property(UI::PlainLabel::kitMarkupProperty).toBool())
                out << label->objectName() + QStringLiteral(": ") + label->text().left(80);
    }
    return out;
}

// Why `label` does not show `written` as written (empty when it does): none, not plain text,
// or another text. Line breaks the label was given to fit its lines count for nothing, and a
// text it had to shorten (an ellipsis at its end) counts when the written text begins with it.
inline QString markupFault(const QLabel* label, const QString& written) {
    if (!label) return QStringLiteral("no such label");
    if (label->textFormat() != Qt::PlainText) return QStringLiteral("laid out as markup: ") + label->text();
    auto squeezed = [](QString text) {
        text.removeIf([](QChar c) { return c.isSpace(); });
        return text;
    };
    const QString shown = squeezed(label->text());
    const QString whole = squeezed(written);
    if (shown.compare(whole, Qt::CaseInsensitive) == 0) return {};
    if (shown.size() > 10 && shown.endsWith(QChar(0x2026)) && whole.startsWith(shown.chopped(1), Qt::CaseInsensitive))
        return {};
    return QStringLiteral("shows \"%1\"").arg(label->text());
}

} // namespace QM::Test
