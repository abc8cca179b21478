#pragma once

#include <QTextBrowser>

#include "SupportScreens/Markdown/MarkdownRenderer.h"
#include "SupportScreens/Namespace.h"

namespace QM::SupportScreens {

// Shows rendered Markdown at its full height (it sits inside the screens' own scroll
// views); links open outside the kit. Its links are its only stops of the Tab chain, each
// ringed while it has the keys: a page without links is no stop at all.
class MarkdownView : public QTextBrowser {
    Q_OBJECT
public:
    explicit MarkdownView(QWidget* parent = nullptr, MarkdownRenderer::Options options = {});

    void setMarkdown(const QString& markdown);
    QString markdown() const { return markdown_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Space on the link with the keys opens it, as Return does.
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool hasLinks() const;
    // Where the link with the keys lies in the viewport; empty when none has them.
    QRect linkWithTheKeys() const;
    // Rings the link with the keys and scrolls the screen's scroll area to it.
    void showLink();

    MarkdownRenderer::Options options_;
    QString markdown_;
};

} // namespace QM::SupportScreens
