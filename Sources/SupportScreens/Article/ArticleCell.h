#pragma once

#include <memory>

#include <QWidget>

#include "Core/Clock.h"
#include "SupportContent/Package.h"
#include "SupportScreens/Common/Tracker.h"
#include "SupportScreens/Namespace.h"

class QLabel;

namespace QM::SupportScreens {

// One row of the support home's articles: thumbnail, category and title. A tap on the
// text opens the article over the whole screen.
class ArticleCell : public QWidget {
    Q_OBJECT
public:
    ArticleCell(Package package, Article article, std::shared_ptr<Clock> clock = SystemClock::shared(),
                Tracker tracker = {}, QWidget* parent = nullptr);

    const Article& article() const { return article_; }
    void showArticle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the category and the title in the lines the row has for them, at their present width.
    void fitTexts();

    Package package_;
    Article article_;
    std::shared_ptr<Clock> clock_;
    Tracker tracker_;
    QWidget* text_ = nullptr;
    QString categoryName_;
    QLabel* category_ = nullptr;
    QLabel* title_ = nullptr;
};

} // namespace QM::SupportScreens
