#pragma once

#include <QTextBrowser>

#include "SupportScreens/Markdown/MarkdownRenderer.h"
#include "SupportScreens/Namespace.h"

namespace QM::SupportScreens {

// Shows rendered Markdown at its full height (it sits inside the screens' own scroll
// views); links open outside the kit.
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

private:
    MarkdownRenderer::Options options_;
    QString markdown_;
};

} // namespace QM::SupportScreens
