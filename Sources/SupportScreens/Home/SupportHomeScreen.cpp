/*
 * Builds the support home screen: a search field above a scrolling list, followed by two action
 * tiles. rebuildList fills the list from package_, filtered by the search text and a fixed search
 * context. The package comes from a PackageSource, by default the shared package manager. It is
 * reloaded on each viewDidAppear, while each keystroke only rebuilds the list from the package
 * already held. Tiles are file-local frames that run an action on a click released inside them or
 * from their keyboard stop. The modal form adds a title and a close button that dismisses the
 * whole navigation stack.
 */
#include "SupportScreens/Home/SupportHomeScreen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "SupportContent/PackageManager.h"
#include "SupportScreens/Article/ArticleCell.h"
#include "SupportScreens/Common/SupportPhone.h"
#include "SupportScreens/Namespace.h"
#include "SupportScreens/Video/VideoCell.h"
#include "UI/KeyboardStop.h"
#include "UI/NavigationController.h"
#include "UI/PlainLabel.h"
#include "UI/StyleSheet.h"

namespace QM::SupportScreens {

namespace {

// An empty term is contained in no text; case is ignored, accents are not.
bool contains(const QString& text, const QString& term) {
    // Example: contains("Printer setup", "PRINT") is true. An empty search context matches nothing
    // on its own, so only a non-empty term can select an item.
    return !term.isEmpty() && text.contains(term, Qt::CaseInsensitive);
}

// A bold section title at 1.4 times the default size, with 15 pixels of space below it.
QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new UI::PlainLabel(text, parent);
    label->setObjectName(QStringLiteral("sectionHeading"));
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.4);
    label->setFont(font);
    label->setContentsMargins(0, 0, 0, 15);
    return label;
}

class Tile : public QFrame {
public:
    // action may be empty; the click and keyboard paths both check it before calling.
    Tile(const char* name, const QString& symbol, const QString& title, const QString& subtitle,
         std::function<void()> action, QWidget* parent)
        : QFrame(parent), action_(std::move(action)) {
        setObjectName(QString::fromLatin1(name));
        UI::StyleSheet::setLook(this, "tile");
        setCursor(Qt::PointingHandCursor);
        // The callback given to KeyboardStop runs the same action as a click.
        UI::KeyboardStop::install(this, [this] {
            if (action_) action_();
        });
        auto* row = new QHBoxLayout(this);
        auto* icon = new UI::PlainLabel(symbol, this);
        QFont iconFont = icon->font();
        iconFont.setPointSizeF(iconFont.pointSizeF() * 1.6);
        icon->setFont(iconFont);
        row->addWidget(icon);
        auto* column = new QVBoxLayout();
        column->setSpacing(0);
        auto* titleLabel = new UI::PlainLabel(title, this);
        QFont font = titleLabel->font();
        font.setBold(true);
        titleLabel->setFont(font);
        column->addWidget(titleLabel);
        auto* subtitleLabel = new UI::PlainLabel(subtitle, this);
        QFont small = subtitleLabel->font();
        small.setPointSizeF(small.pointSizeF() * 0.8);
        subtitleLabel->setFont(small);
        column->addWidget(subtitleLabel);
        row->addLayout(column, 1);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        QFrame::mouseReleaseEvent(event);
        // A release counts as a click only while the pointer is still inside the tile, so dragging
        // off the tile cancels it.
        if (rect().contains(event->position().toPoint()) && action_) action_();
    }

private:
    std::function<void()> action_;
};

} // namespace

// Delegates with the shared package manager as the source and the system clock.
SupportHomeScreen::SupportHomeScreen(DiagnosticsAndLogs::DiagnosticsScreen::Source diagnostics,
                                     bool isBeingPresentedModally, QString searchContext, QWidget* parent)
    : SupportHomeScreen(
          std::move(diagnostics), isBeingPresentedModally, std::move(searchContext),
          [] { return Package::Manager::shared().package(); }, SystemClock::shared(), parent) {}

SupportHomeScreen::SupportHomeScreen(DiagnosticsAndLogs::DiagnosticsScreen::Source diagnostics,
                                     bool isBeingPresentedModally, QString searchContext, PackageSource source,
                                     std::shared_ptr<Clock> clock, QWidget* parent)
    : UI::ViewController(parent), diagnostics_(std::move(diagnostics)), modal_(isBeingPresentedModally),
      searchContext_(std::move(searchContext)), source_(std::move(source)), clock_(std::move(clock)) {
    setObjectName(QStringLiteral("supportHomeScreen"));
    // Only the modal form gets a title and a close button.
    if (modal_) {
        setTitle(tr("Support"));
        auto* close = new QPushButton(QStringLiteral("✕"));
        close->setObjectName(QStringLiteral("closeButton"));
        UI::StyleSheet::setLook(close, "bar");
        connect(close, &QPushButton::clicked, this, [this] {
            // The modal form is the root of its own stack; that stack is what was presented.
            if (auto* nav = navigationController()) nav->dismiss();
            else dismiss();
        });
        setRightBarItems({close});
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("searchField"));
    search_->setPlaceholderText(tr("Search"));
    search_->setClearButtonEnabled(true);
    auto* searchBox = new QVBoxLayout();
    searchBox->setContentsMargins(20, 8, 20, 0);
    searchBox->addWidget(search_);
    outer->addLayout(searchBox);
    // Every text change rebuilds the whole list from package_ in memory; the package is not
    // reloaded.
    connect(search_, &QLineEdit::textChanged, this, [this] { rebuildList(); });

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to its items, never to the area itself
    auto* content = new QWidget(scroll);
    list_ = new QVBoxLayout(content);
    list_->setContentsMargins(20, 20, 20, 20);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    // package_ is still empty here because it loads only at appearance, so until then the list
    // holds just the tiles.
    rebuildList();
}

UI::NavigationController* SupportHomeScreen::makeModal(DiagnosticsAndLogs::DiagnosticsScreen::Source diagnostics) {
    // The wrapped screen is modal and has an empty search context.
    return new UI::NavigationController(new SupportHomeScreen(std::move(diagnostics), true));
}

void SupportHomeScreen::setSearchText(const QString& text) { search_->setText(text); }
QString SupportHomeScreen::searchText() const { return search_->text(); }

bool SupportHomeScreen::articleMatchesSearch(const Article& article, const QString& searchText,
                                             const QString& searchContext) {
    // An article matches when either term appears in its title or context. Example: with empty
    // search text and the context "refund", an article titled "Refund a sale" matches.
    return contains(article.title, searchText) || contains(article.title, searchContext) ||
           (article.context && (contains(*article.context, searchText) || contains(*article.context, searchContext)));
}

bool SupportHomeScreen::videoMatchesSearch(const Video& video, const QString& searchText,
                                           const QString& searchContext) {
    // Videos are matched only on their context, so a video without one never matches a search.
    return video.context && (contains(*video.context, searchText) || contains(*video.context, searchContext));
}

Package SupportHomeScreen::displayed(const Package& package, const QString& searchText, const QString& searchContext) {
    // With both terms empty, the package is returned whole. Otherwise categories are kept and
    // articles and videos are filtered, even when only the context is set.
    if (searchText.isEmpty() && searchContext.isEmpty()) return package;
    Package out;
    out.categories = package.categories;
    for (const Article& a : package.articles)
        if (articleMatchesSearch(a, searchText, searchContext)) out.articles.append(a);
    for (const Video& v : package.videos)
        if (videoMatchesSearch(v, searchText, searchContext)) out.videos.append(v);
    return out;
}

Package SupportHomeScreen::displayedPackage() const { return displayed(package_, search_->text(), searchContext_); }

void SupportHomeScreen::viewDidAppear() {
    loadPackage();
    diagnostics_.tracker.track(
        AnalyticsEvents::ViewedScreen{TrackedScreen::of(TrackedScreen::Kind::support), std::nullopt});
}

void SupportHomeScreen::loadPackage() {
    // A missing source, or one that returns nullopt, gives an empty package; the list then shows
    // only the tiles.
    package_ = source_ ? source_().value_or(Package{}) : Package{};
    rebuildList();
}

void SupportHomeScreen::rebuildList() {
    // The lambda captures itself by reference so that nested layouts, such as the previous tiles
    // row, are emptied before their item is deleted.
    std::function<void(QLayout*)> clear = [&clear](QLayout* layout) {
        while (QLayoutItem* item = layout->takeAt(0)) {
            if (QWidget* w = item->widget()) w->deleteLater();
            if (QLayout* inner = item->layout()) clear(inner);
            delete item;
        }
    };
    clear(list_);
    QWidget* content = list_->parentWidget();
    // Filtered against the text currently in the search field and the fixed context.
    const Package shown = displayedPackage();
    if (!shown.videos.isEmpty()) {
        list_->addWidget(heading(tr("Videos"), content));
        auto* row = new QScrollArea(content);
        row->setObjectName(QStringLiteral("videoRow"));
        row->setFrameShape(QFrame::NoFrame);
        // With both scroll bars off and a fixed height of 180, the video cells sit side by side in
        // one strip with 20 pixels between them.
        row->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        row->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        row->setFocusPolicy(Qt::NoFocus);
        row->setFixedHeight(180);
        auto* strip = new QWidget(row);
        auto* cells = new QHBoxLayout(strip);
        cells->setContentsMargins(0, 0, 0, 0);
        cells->setSpacing(20);
        for (const Video& video : shown.videos)
            cells->addWidget(new VideoCell(video, clock_, diagnostics_.tracker, strip));
        cells->addStretch(1);
        row->setWidget(strip);
        row->setWidgetResizable(true);
        list_->addWidget(row);
    }
    if (!shown.articles.isEmpty()) {
        list_->addWidget(heading(tr("Articles"), content));
        for (const Article& article : shown.articles) {
            // Each cell gets the whole package, for the category names.
            list_->addWidget(new ArticleCell(package_, article, clock_, diagnostics_.tracker, content));
            // A divider follows every article, including the last one.
            auto* divider = new QFrame(content);
            divider->setFrameShape(QFrame::HLine);
            divider->setFrameShadow(QFrame::Plain);
            divider->setStyleSheet(QStringLiteral("color: #d1d1d6;"));
            list_->addWidget(divider);
        }
    }
    // The tiles are added whatever the search, so they are always shown.
    auto* tiles = new QHBoxLayout();
    tiles->addWidget(new Tile(
        "callUsTile", QStringLiteral("✆"), tr("Call us"), tr("M-F 9am-6pm ET"), [] { SupportPhone::callUs(); },
        content));
    tiles->addWidget(new Tile(
        "myDeviceTile", QStringLiteral("⚙"), tr("My device"), tr("Diagnostics & logs"),
        [this] {
            // The diagnostics screen is pushed only when this screen sits in a navigation
            // controller; otherwise the click does nothing.
            if (auto* nav = navigationController())
                nav->pushViewController(new DiagnosticsAndLogs::DiagnosticsScreen(diagnostics_));
        },
        content));
    list_->addLayout(tiles);
    list_->addStretch(1);
}

} // namespace QM::SupportScreens
