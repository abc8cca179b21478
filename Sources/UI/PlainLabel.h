#pragma once

#include <QLabel>

#include "UI/Namespace.h"

namespace QM::UI {

// The kit's label: it shows its text as written. Qt's own guesses, and a text that looks like
// markup (an article's title, an amount or a card brand from the backend, a message) would be
// laid out as rich text, with its sizes, colours, pictures and links. Every label of the kit is
// one of these, or is marked as showing markup the kit wrote itself.
class PlainLabel : public QLabel {
public:
    explicit PlainLabel(QWidget* parent = nullptr);
    explicit PlainLabel(const QString& text, QWidget* parent = nullptr);

    // Lets `label` lay out markup that the kit writes itself, every outside part of it escaped,
    // and marks it so (kitMarkupProperty) for the checks that every other label is plain.
    static void allowKitMarkup(QLabel* label);
    static constexpr const char* kitMarkupProperty = "qmKitMarkup";
};

} // namespace QM::UI
