#include "SupportScreens/Article/ArticleScreen.h"

#include <optional>

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStringDecoder>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include "SupportContent/ContentSession.h"
#include "SupportScreens/Common/RemoteImageView.h"
#include "SupportScreens/Markdown/MarkdownView.h"
#include "SupportScreens/Namespace.h"
#include "UI/PlainLabel.h"
#include "UI/ReadableColumn.h"

namespace QM::SupportScreens {

namespace {

// `done` gets the document, or nothing when there is none to show.
QCoro::Task<> download(QPointer<ArticleScreen> screen, QUrl url,
                       std::function<void(ArticleScreen*, std::optional<QString>)> done) {
    QCoro::Task<ContentSession::Download> request = ContentSession::shared().get(url);
    const ContentSession::Download result = co_await request;
    if (!screen) co_return;
    // Only a 2xx answer in UTF-8 is a document; an error page is not shown as one.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = result.isHTTPSuccess() ? decoder(result.body) : QString();
    done(screen.data(), result.isHTTPSuccess() && !decoder.hasError() ? std::optional(text) : std::nullopt);
}

QLabel* label(const QString& text, const char* name, qreal scale, bool bold, QWidget* parent) {
    auto* l = new UI::PlainLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(true);
    QFont font = l->font();
    font.setBold(bold);
    font.setPointSizeF(font.pointSizeF() * scale);
    l->setFont(font);
    return l;
}

} // namespace

QColor ArticleScreen::themeColor(Article::Theme theme) { return theme == Article::Theme::dark ? Qt::black : Qt::white; }

ArticleScreen::ArticleScreen(Package package, Article article, std::shared_ptr<Clock> clock, Tracker tracker,
                             QWidget* parent)
    : UI::ViewController(parent), package_(std::move(package)), article_(std::move(article)),
      timer_(TrackedScreen::supportArticle(article_.id), std::move(clock), std::move(tracker)) {
    setObjectName(QStringLiteral("articleScreen"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // a page, not a stop: Tab goes to the links and the close button
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(content);

    // The head: poster at the back, the header text over its lower part.
    // It grows with a title too long for it, so the title shows whole; the poster fills it.
    auto* head = new QWidget(content);
    head->setMinimumHeight(500);
    auto* headLayers = new QGridLayout(head);
    headLayers->setContentsMargins(0, 0, 0, 0);
    auto* poster = new RemoteImageView(article_.posterURL.value, RemoteImageView::Scaling::fill, 0, head);
    poster->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto* header = new QWidget(head);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(30, 0, 30, 10);
    headerColumn->addStretch(1);
    const QColor color = themeColor(article_.theme);
    const QString css = QStringLiteral("color: rgba(%1,%2,%3,%4);");
    // A category dropped by targeting (or never published) leaves its line out.
    const auto categories = package_.categoriesByID();
    if (const auto category = categories.constFind(article_.categoryID); category != categories.constEnd()) {
        auto* name = label(category->name.toUpper(), "articleCategory", 0.9, true, header);
        name->setStyleSheet(css.arg(color.red()).arg(color.green()).arg(color.blue()).arg(191));
        headerColumn->addWidget(name);
    }
    auto* title = label(article_.title, "articleTitle", 2.0, true, header);
    title->setStyleSheet(css.arg(color.red()).arg(color.green()).arg(color.blue()).arg(255));
    headerColumn->addWidget(title);
    if (article_.subtitle) {
        auto* subtitle = label(*article_.subtitle, "articleSubtitle", 0.95, false, header);
        subtitle->setStyleSheet(css.arg(color.red()).arg(color.green()).arg(color.blue()).arg(255));
        headerColumn->addWidget(subtitle);
    }
    headLayers->addWidget(poster, 0, 0);
    headLayers->addWidget(header, 0, 0);
    header->raise();
    column->addWidget(head);

    document_ = new MarkdownView(content);
    auto* documentBox = new QVBoxLayout();
    documentBox->setContentsMargins(30, 10, 30, 0);
    // The document may take a while to arrive: the wait shows, and so does a document that never comes.
    loading_ = new QProgressBar(content);
    loading_->setObjectName(QStringLiteral("articleLoading"));
    loading_->setRange(0, 0);
    loading_->setTextVisible(false);
    loading_->setFixedHeight(4);
    documentBox->addWidget(loading_);
    unavailable_ = label(tr("This article cannot be shown right now."), "articleUnavailable", 1.0, false, content);
    unavailable_->hide();
    documentBox->addWidget(unavailable_);
    documentBox->addWidget(document_);
    column->addLayout(documentBox);
    column->addStretch(1);

    stack->addWidget(scroll);
    UI::ReadableColumn::keep(this);

    // The close button floats over the top trailing corner.
    close_ = new QPushButton(QStringLiteral("✕"), this);
    close_->setObjectName(QStringLiteral("closeButton"));
    close_->setFixedSize(44, 44);
    close_->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: rgba(0,0,0,90); border-radius: 22px; font-size: 18px; }"));
    connect(close_, &QPushButton::clicked, this, [this] { dismiss(); });
}

void ArticleScreen::resizeEvent(QResizeEvent* event) {
    UI::ViewController::resizeEvent(event);
    // Over the column's top trailing corner, however wide the window.
    close_->move(width() - UI::ReadableColumn::sideMargin(width()) - close_->width() - 10, 10);
    close_->raise();
}

QString ArticleScreen::markdown() const { return document_->markdown(); }

void ArticleScreen::viewDidAppear() {
    timer_.recordAppearance();
    loadMarkdown();
}

void ArticleScreen::viewDidDisappear() { timer_.trackViewedScreen(); }

void ArticleScreen::loadMarkdown() {
    loading_->show();
    unavailable_->hide();
    download(this, article_.url.value, [](ArticleScreen* screen, std::optional<QString> text) {
        screen->loading_->hide();
        if (!text) {
            screen->unavailable_->show();
            return;
        }
        screen->document_->setMarkdown(*text);
        emit screen->markdownLoaded();
    });
}

} // namespace QM::SupportScreens
