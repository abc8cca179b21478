/*
 * Renders Markdown into a QTextDocument. render parses the text with cmark-gfm plus the table,
 * strikethrough, autolink, tagfilter and tasklist extensions, then a Builder walks the node tree
 * once, writing through a single QTextCursor. Block nodes open new text blocks, lists or tables,
 * and inline nodes insert styled text; each inline level takes its parent's char format by value
 * and adds its own mark. base_ carries the options' foreground and starts every block, and first_
 * makes the first block reuse the cleared document's initial block.
 */
#include "SupportScreens/Markdown/MarkdownRenderer.h"

#include <cstring>
#include <memory>

#include <QFontDatabase>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include "SupportScreens/Namespace.h"

namespace QM::SupportScreens {

namespace {

// Deleters so the parser and the root node are freed on every return path of render.
struct NodeDeleter {
    void operator()(cmark_node* node) const { cmark_node_free(node); }
};
struct ParserDeleter {
    void operator()(cmark_parser* parser) const { cmark_parser_free(parser); }
};

// The node's text read as UTF-8; a node with no literal gives an empty QString.
QString literal(cmark_node* node) {
    const char* text = cmark_node_get_literal(node);
    return text ? QString::fromUtf8(text) : QString();
}

// Extension node types are matched by their type name rather than an enum value; a node with no
// type name never matches.
bool typeIs(cmark_node* node, const char* name) {
    const char* type = cmark_node_get_type_string(node);
    return type && std::strcmp(type, name) == 0;
}

// Holds the write position and formats while one tree is turned into one document; render makes a
// fresh one per call.
class Builder {
public:
    // base_ carries only the foreground, and only when it is valid; otherwise the document's
    // default colour applies.
    Builder(QTextDocument* document, const MarkdownRenderer::Options& options) : cursor_(document), options_(options) {
        base_ = QTextCharFormat();
        if (options_.foreground.isValid()) base_.setForeground(options_.foreground);
    }

    void blocks(cmark_node* parent, int indent) {
        for (cmark_node* node = cmark_node_first_child(parent); node; node = cmark_node_next(node)) block(node, indent);
    }

private:
    // Starts a new block unless the document is still empty.
    void newBlock(const QTextBlockFormat& format) {
        // The cleared document already holds one empty block; formatting it instead of inserting
        // keeps a blank line from sitting above the first paragraph.
        if (first_) {
            cursor_.setBlockFormat(format);
            cursor_.setBlockCharFormat(base_);
            first_ = false;
        } else {
            cursor_.insertBlock(format, base_);
        }
    }

    // The spacing goes below each block, so the last block also ends with it.
    QTextBlockFormat paragraphFormat(int indent) const {
        QTextBlockFormat format;
        format.setIndent(indent);
        format.setBottomMargin(options_.paragraphSpacing);
        return format;
    }

    // Tables aside, block types not handled here are walked for their children, so their content
    // still appears.
    void block(cmark_node* node, int indent) {
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_PARAGRAPH:
            newBlock(paragraphFormat(indent));
            inlines(node, base_);
            break;
        case CMARK_NODE_HEADING: {
            newBlock(paragraphFormat(indent));
            QTextCharFormat format = base_;
            const int level = cmark_node_get_heading_level(node);
            format.setFontWeight(QFont::Bold);
            // Heading sizes step down by level: level 1 gives adjustment 2, level 2 gives 1, level
            // 3 and deeper give 0, which is normal size, bold only.
            format.setProperty(QTextFormat::FontSizeAdjustment, std::max(0, 3 - level));
            inlines(node, format);
            break;
        }
        case CMARK_NODE_CODE_BLOCK:
        case CMARK_NODE_HTML_BLOCK: {
            // Raw HTML is shown as it was written, like code.
            QTextBlockFormat format = paragraphFormat(indent);
            format.setBackground(QColor(127, 127, 127, 40));
            newBlock(format);
            QTextCharFormat text = base_;
            text.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            QString code = literal(node);
            // The literal ends with a newline; dropping it avoids an empty last line. Inner
            // newlines become line separators so the whole code stays one shaded block.
            if (code.endsWith(u'\n')) code.chop(1);
            cursor_.insertText(code.replace(u'\n', QChar::LineSeparator), text);
            break;
        }
        // A quote is only indented one level more; its blocks carry no other mark.
        case CMARK_NODE_BLOCK_QUOTE: blocks(node, indent + 1); break;
        case CMARK_NODE_LIST: list(node, indent); break;
        case CMARK_NODE_THEMATIC_BREAK: {
            QTextBlockFormat format = paragraphFormat(indent);
            format.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                               QTextLength(QTextLength::PercentageLength, 100));
            newBlock(format);
            break;
        }
        default:
            if (typeIs(node, "table")) table(node, indent);
            else blocks(node, indent);
            break;
        }
    }

    // The list sits one level deeper than its surroundings; each item opens a block, the first
    // item creates the QTextList and later ones join it.
    void list(cmark_node* node, int indent) {
        QTextListFormat format;
        format.setIndent(indent + 1);
        format.setStyle(cmark_node_get_list_type(node) == CMARK_ORDERED_LIST ? QTextListFormat::ListDecimal
                                                                             : QTextListFormat::ListDisc);
        QTextList* textList = nullptr;
        for (cmark_node* item = cmark_node_first_child(node); item; item = cmark_node_next(item)) {
            QTextBlockFormat itemFormat;
            // Items sit closer than paragraphs: a quarter of the spacing, 5 for the default 20.
            itemFormat.setBottomMargin(options_.paragraphSpacing / 4);
            newBlock(itemFormat);
            if (!textList) textList = cursor_.createList(format);
            else textList->add(cursor_.block());
            // Task items get a ballot-box mark, checked or empty, ahead of their text.
            if (typeIs(item, "tasklist"))
                cursor_.insertText(cmark_gfm_extensions_get_tasklist_item_checked(item) ? QStringLiteral("☑ ")
                                                                                        : QStringLiteral("☐ "),
                                   base_);
            // The item's first paragraph shares its block; further blocks follow indented.
            cmark_node* child = cmark_node_first_child(item);
            if (child && cmark_node_get_type(child) == CMARK_NODE_PARAGRAPH) {
                inlines(child, base_);
                child = cmark_node_next(child);
            }
            // Further blocks of an item, sub-lists included, are written two levels deeper than
            // this list's indent.
            for (; child; child = cmark_node_next(child)) block(child, indent + 2);
        }
    }

    // Rows are counted first because insertTable needs the size up front, and a table without rows
    // writes nothing. Columns come from the extension, at least 1; a row's cells beyond that count
    // are dropped.
    void table(cmark_node* node, int indent) {
        int rows = 0;
        const int columns = std::max<int>(1, cmark_gfm_extensions_get_table_columns(node));
        for (cmark_node* row = cmark_node_first_child(node); row; row = cmark_node_next(row)) ++rows;
        if (rows == 0) return;
        // A block ahead of the table so it starts on its own line at the right indent.
        newBlock(paragraphFormat(indent));
        QTextTableFormat format;
        format.setCellPadding(4);
        format.setCellSpacing(0);
        format.setBorder(0.5);
        format.setBottomMargin(options_.paragraphSpacing);
        QTextTable* textTable = cursor_.insertTable(rows, columns, format);
        int r = 0;
        for (cmark_node* row = cmark_node_first_child(node); row; row = cmark_node_next(row), ++r) {
            QTextCharFormat cellFormat = base_;
            // Header rows are bold in every cell.
            if (cmark_gfm_extensions_get_table_row_is_header(row)) cellFormat.setFontWeight(QFont::Bold);
            int c = 0;
            for (cmark_node* cell = cmark_node_first_child(row); cell && c < columns;
                 cell = cmark_node_next(cell), ++c) {
                // The cursor jumps into each cell in turn; after the loop it is moved out past the
                // table.
                cursor_ = textTable->cellAt(r, c).firstCursorPosition();
                inlines(cell, cellFormat);
            }
        }
        cursor_ = textTable->lastCursorPosition();
        // From the table's last position NextBlock lands on the block after the table, where
        // newBlock continues.
        cursor_.movePosition(QTextCursor::NextBlock);
    }

    void inlines(cmark_node* parent, const QTextCharFormat& format) {
        for (cmark_node* node = cmark_node_first_child(parent); node; node = cmark_node_next(node))
            inlineNode(node, format);
    }

    // format is taken by value, so a nested mark such as emphasis inside a link adds to its
    // parent's format without leaking to the siblings.
    void inlineNode(cmark_node* node, QTextCharFormat format) {
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_TEXT:
        case CMARK_NODE_HTML_INLINE: // shown as text, never as markup
            cursor_.insertText(literal(node), format);
            break;
        // A soft break is written as a space, so source line wrapping does not show; a hard break
        // is a line separator inside the same block.
        case CMARK_NODE_SOFTBREAK: cursor_.insertText(QStringLiteral(" "), format); break;
        case CMARK_NODE_LINEBREAK: cursor_.insertText(QString(QChar::LineSeparator), format); break;
        case CMARK_NODE_CODE:
            format.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            format.setBackground(QColor(127, 127, 127, 40));
            cursor_.insertText(literal(node), format);
            break;
        case CMARK_NODE_EMPH:
            format.setFontItalic(true);
            inlines(node, format);
            break;
        case CMARK_NODE_STRONG:
            format.setFontWeight(QFont::Bold);
            inlines(node, format);
            break;
        // The URL becomes the anchor's href, empty when the node has none; the link colour is
        // applied only when valid.
        case CMARK_NODE_LINK: {
            const char* url = cmark_node_get_url(node);
            format.setAnchor(true);
            format.setAnchorHref(url ? QString::fromUtf8(url) : QString());
            format.setFontUnderline(true);
            if (options_.link.isValid()) format.setForeground(options_.link);
            inlines(node, format);
            break;
        }
        case CMARK_NODE_IMAGE:
            // Pictures in articles are not fetched; their description stands in.
            format.setFontItalic(true);
            inlines(node, format);
            break;
        default:
            // Any other inline type is walked for its children; strikethrough also strikes them
            // out.
            if (typeIs(node, "strikethrough")) format.setFontStrikeOut(true);
            inlines(node, format);
            break;
        }
    }

    QTextCursor cursor_;
    MarkdownRenderer::Options options_;
    QTextCharFormat base_;
    bool first_ = true;
};

} // namespace

// Clears the document first, so each call replaces the content; if parsing yields no root the
// document stays empty.
void MarkdownRenderer::render(const QString& markdown, QTextDocument* document, const Options& options) {
    document->clear();
    cmark_gfm_core_extensions_ensure_registered();
    std::unique_ptr<cmark_parser, ParserDeleter> parser(cmark_parser_new(CMARK_OPT_DEFAULT));
    // An extension not found by name is skipped, and the others still attach.
    for (const char* name : {"table", "strikethrough", "autolink", "tagfilter", "tasklist"}) {
        if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser.get(), extension);
    }
    // cmark reads bytes, so the text goes in as UTF-8 with its explicit length.
    const QByteArray source = markdown.toUtf8();
    cmark_parser_feed(parser.get(), source.constData(), size_t(source.size()));
    std::unique_ptr<cmark_node, NodeDeleter> root(cmark_parser_finish(parser.get()));
    if (!root) return;
    Builder(document, options).blocks(root.get(), 0);
}

} // namespace QM::SupportScreens
