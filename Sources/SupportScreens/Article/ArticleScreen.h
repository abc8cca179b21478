#pragma once

#include <memory>

#include "Core/Clock.h"
#include "SupportContent/Package.h"
#include "SupportScreens/Common/ViewedScreenTimer.h"
#include "SupportScreens/Namespace.h"
#include "UI/ViewController.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace QM::SupportScreens {

class MarkdownView;

// A Markdown article over the whole screen: a 500-point poster with the category,
// title and subtitle over it, then the document, downloaded at each appearance.
class ArticleScreen : public UI::ViewController {
    Q_OBJECT
public:
    ArticleScreen(Package package, Article article, std::shared_ptr<Clock> clock = SystemClock::shared(),
                  Tracker tracker = {}, QWidget* parent = nullptr);

    const Article& article() const { return article_; }
    QString markdown() const;

    // Black on a dark theme's light poster, white on a light theme's dark one.
    static QColor themeColor(Article::Theme theme);

signals:
    void markdownLoaded();

protected:
    void viewDidAppear() override;
    void viewDidDisappear() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void loadMarkdown();

    Package package_;
    Article article_;
    ViewedScreenTimer timer_;
    MarkdownView* document_ = nullptr;
    QProgressBar* loading_ = nullptr;
    QLabel* unavailable_ = nullptr;
    QPushButton* close_ = nullptr;
};

} // namespace QM::SupportScreens
