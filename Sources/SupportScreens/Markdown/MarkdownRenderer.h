#pragma once

#include <QColor>
#include <QString>

#include "SupportScreens/Namespace.h"

class QTextDocument;

namespace QM::SupportScreens {

// Turns GitHub-flavoured Markdown (tables, strikethrough, autolinks, tag filter, task
// lists) into a text document, walking cmark-gfm's node tree. Raw HTML in the source
// is shown as text, never interpreted.
class MarkdownRenderer {
public:
    struct Options {
        qreal paragraphSpacing = 20;
        QColor foreground; // invalid: the document's default
        QColor link;       // invalid: the palette's link colour
    };

    static void render(const QString& markdown, QTextDocument* document, const Options& options);
    static void render(const QString& markdown, QTextDocument* document) { render(markdown, document, Options{}); }
};

} // namespace QM::SupportScreens
