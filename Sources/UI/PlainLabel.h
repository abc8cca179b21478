#pragma once

#include <QLabel>

#include "UI/Namespace.h"

namespace QM::UI {

// The kit's label: it shows its text as written. Qt's own guesses, and a text that looks like
// markup (an article's title, an amount or a card brand from the backend, a message) would be
// laid out as rich text, with its sizes, colours, pictures and links. Every label of the kit is
// one of these, or is marked as showing markup the kit wrote itself.
//
// Its width comes from the screen, never from the length of a text from outside: a wrapping
// label breaks a word too long for its line where the line ends (an address, a code, a run of
// characters with no space), and a one-line label set to elide ends its text in an ellipsis.
// A text that fits shows exactly as a QLabel shows it.
class PlainLabel : public QLabel {
public:
    explicit PlainLabel(QWidget* parent = nullptr);
    explicit PlainLabel(const QString& text, QWidget* parent = nullptr);

    // Lets `label` lay out markup that the kit writes itself, every outside part of it escaped,
    // and marks it so (kitMarkupProperty) for the checks that every other label is plain.
    static void allowKitMarkup(QLabel* label);
    static constexpr const char* kitMarkupProperty = "qmKitMarkup";

    // A one-line text (an amount, a card, a title) ends in an ellipsis where the label's width
    // ends, rather than asking its screen for the width of the whole text. The whole text stays
    // the label's text, and so what a screen reader reads.
    void setElidesAtEnd(bool elides);
    bool elidesAtEnd() const { return elides_; }

    // The text as the label shows it at its present width: ended in an ellipsis, or broken where
    // a word too long for its line meets the line's end; the text itself when it fits.
    QString shownText() const;

    // `text` in lines of at most `width` for `font`: broken where a word wrap breaks it, and where
    // a word too long for a line meets the line's end. The text's own line breaks are kept.
    static QString brokenToWidth(const QString& text, const QFont& font, int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool laysOutOwnText() const;
    QRect textRect() const;
    int textFlags() const;
    QString shownText(int textWidth) const;

    bool elides_ = false;
};

} // namespace QM::UI
