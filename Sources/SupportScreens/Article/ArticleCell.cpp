#include "SupportScreens/Article/ArticleCell.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTextLayout>
#include <QVBoxLayout>

#include "SupportScreens/Article/ArticleScreen.h"
#include "SupportScreens/Article/LinkArticleView.h"
#include "SupportScreens/Common/PresentingController.h"
#include "SupportScreens/Common/RemoteImageView.h"
#include "SupportScreens/Namespace.h"
#include "UI/KeyboardStop.h"
#include "UI/PlainLabel.h"

namespace QM::SupportScreens {

namespace {

// `text` in at most `lines` lines of `width`, the last ending in an ellipsis when the text needs
// more: rather than lines cut through at the row's edges. A word too long for a line is cut
// where the line ends, and the text's own line breaks are spaces.
QString fitted(const QString& text, const QFont& font, int width, int lines) {
    if (width <= 0) return text;
    QString flat = text;
    for (QChar& c : flat)
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) c = u' ';
    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QTextLine> laid;
    for (QTextLine line = layout.createLine(); line.isValid() && laid.size() <= lines; line = layout.createLine()) {
        line.setLineWidth(width);
        laid << line;
    }
    layout.endLayout();
    if (laid.isEmpty()) return flat;
    const qsizetype kept = std::min<qsizetype>(lines, laid.size());
    QStringList out;
    // Lines before the last are cut at their layout breaks and trimmed of the spaces left at each
    // break.
    for (qsizetype i = 0; i + 1 < kept; ++i) out << flat.mid(laid[i].textStart(), laid[i].textLength()).trimmed();
    // The last kept line takes all remaining text, so eliding it puts the ellipsis right at the
    // width.
    const QString rest = flat.mid(laid[kept - 1].textStart());
    out << (laid.size() > lines ? QFontMetrics(font).elidedText(rest, Qt::ElideRight, width) : rest);
    return out.join(u'\n');
}

} // namespace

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
    // An article whose category ID is not in the package gets no category label; the checks on
    // category_ below and in fitTexts cover that case.
    if (const auto category = categories.constFind(article_.categoryID); category != categories.constEnd()) {
        categoryName_ = category->name;
        category_ = new UI::PlainLabel(categoryName_, text_);
        category_->setObjectName(QStringLiteral("articleCellCategory"));
        category_->setAccessibleName(categoryName_);
        QFont font = category_->font();
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 0.9);
        category_->setFont(font);
        category_->setForegroundRole(QPalette::PlaceholderText);
        column->addWidget(category_);
    }
    title_ = new UI::PlainLabel(article_.title, text_);
    title_->setObjectName(QStringLiteral("articleCellTitle"));
    title_->setWordWrap(true);
    title_->setAccessibleName(article_.title);
    QFont font = title_->font();
    font.setBold(true);
    title_->setFont(font);
    // At most two lines in the row; the article head shows it whole.
    title_->setMaximumHeight(QFontMetrics(font).lineSpacing() * 2 + 2);
    column->addWidget(title_);
    for (QLabel* label : {category_, title_}) {
        if (!label) continue;
        // The row's width decides the lines, never the length of a text from the package.
        label->setMinimumWidth(1);
        // Resize and font changes of each label reach eventFilter, which refits the texts.
        label->installEventFilter(this);
    }
    column->addStretch(1);
    row->addWidget(text_, 1);
    text_->installEventFilter(this);
    UI::KeyboardStop::install(this, [this] { showArticle(); });
    // The labels let mouse events through, so a click anywhere on the text area reaches text_'s
    // filter as one release.
    for (auto* child : text_->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool ArticleCell::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == title_ || watched == category_) &&
        (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
        fitTexts();
    if (watched == text_ && event->type() == QEvent::MouseButtonRelease) {
        showArticle();
        // The release is consumed here so it is not handled a second time.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ArticleCell::fitTexts() {
    if (category_) {
        const QString shown = fitted(categoryName_, category_->font(), category_->contentsRect().width(), 1);
        // setText is skipped when the fitted text is unchanged, so a resize does not reset the
        // label for nothing.
        if (category_->text() != shown) category_->setText(shown);
    }
    // The title is always refitted from article_.title, never from what the label shows, so a row
    // that widens can show text that was cut off before.
    const QString shown = fitted(article_.title, title_->font(), title_->contentsRect().width(), 2);
    if (title_->text() != shown) title_->setText(shown);
}

void ArticleCell::showArticle() {
    // Markdown articles open in ArticleScreen with the package; any other kind opens in
    // LinkArticleView.
    UI::ViewController* article =
        article_.kind == Article::Kind::markdown
            ? static_cast<UI::ViewController*>(new ArticleScreen(package_, article_, clock_, tracker_))
            : new LinkArticleView(article_, clock_, tracker_);
    if (auto* presenter = presentingController(this)) {
        presenter->present(article);
    } else {
        // Without a presenting controller the screen becomes its own window and is freed when it
        // closes.
        article->setAttribute(Qt::WA_DeleteOnClose);
        article->show();
    }
}

} // namespace QM::SupportScreens
