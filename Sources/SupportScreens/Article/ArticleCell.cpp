#include "SupportScreens/Article/ArticleCell.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "SupportScreens/Article/ArticleScreen.h"
#include "SupportScreens/Article/LinkArticleView.h"
#include "SupportScreens/Common/PresentingController.h"
#include "SupportScreens/Common/RemoteImageView.h"
#include "SupportScreens/Namespace.h"
#include "UI/KeyboardStop.h"
#include "UI/PlainLabel.h"

namespace QM::SupportScreens {

ArticleCell::ArticleCell(Package package, Article article, std::shared_ptr<Clock> clock, Tracker tracker,
                         QWidget* parent)
    : QWidget(parent), package_(std::move(package)), article_(std::move(article)), clock_(std::move(clock)),
      tracker_(std::move(tracker)) {
    setObjectName(QStringLiteral("articleCell"));
    setProperty("articleID", article_.id);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(10);
    auto* thumbnail = new RemoteImageView(article_.posterURL.value, RemoteImageView::Scaling::fill, 5, this);
    thumbnail->setFixedSize(114, 64);
    row->addWidget(thumbnail, 0, Qt::AlignTop);

    text_ = new QWidget(this);
    text_->setObjectName(QStringLiteral("articleCellText"));
    text_->setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(text_);
    column->setContentsMargins(0, 0, 0, 0);
    const auto categories = package_.categoriesByID();
    if (const auto category = categories.constFind(article_.categoryID); category != categories.constEnd()) {
        auto* name = new UI::PlainLabel(category->name, text_);
        name->setObjectName(QStringLiteral("articleCellCategory"));
        QFont font = name->font();
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 0.9);
        name->setFont(font);
        name->setForegroundRole(QPalette::PlaceholderText);
        column->addWidget(name);
    }
    auto* title = new UI::PlainLabel(article_.title, text_);
    title->setObjectName(QStringLiteral("articleCellTitle"));
    title->setWordWrap(true);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    // At most two lines in the row; the article head shows it whole.
    title->setMaximumHeight(QFontMetrics(font).lineSpacing() * 2 + 2);
    column->addWidget(title);
    column->addStretch(1);
    row->addWidget(text_, 1);
    text_->installEventFilter(this);
    UI::KeyboardStop::install(this, [this] { showArticle(); });
    for (auto* child : text_->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool ArticleCell::eventFilter(QObject* watched, QEvent* event) {
    if (watched == text_ && event->type() == QEvent::MouseButtonRelease) {
        showArticle();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ArticleCell::showArticle() {
    UI::ViewController* article =
        article_.kind == Article::Kind::markdown
            ? static_cast<UI::ViewController*>(new ArticleScreen(package_, article_, clock_, tracker_))
            : new LinkArticleView(article_, clock_, tracker_);
    if (auto* presenter = presentingController(this)) {
        presenter->present(article);
    } else {
        article->setAttribute(Qt::WA_DeleteOnClose);
        article->show();
    }
}

} // namespace QM::SupportScreens
