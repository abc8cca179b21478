/*
 * Runs a carousel of one page set that turns by itself. Each show made by the program reads the
 * package once through source_, resolves the set's ids to pages, builds one PageView per page into
 * a QStackedWidget and arms a timer from clock_ for the selected page. When it fires, advancePage
 * moves to the next page, wrapping round, and arms the timer again for that page's own duration.
 * Hiding and destruction stop the timer; swipes change the page without touching it. On systems
 * below 16.7 no pages are built.
 */
#include "SupportScreens/PageSet/PageSetView.h"

#include <QMouseEvent>
#include <QRandomGenerator>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVersionNumber>

#include "Platform/Device/DeviceInfo.h"
#include "SupportContent/PackageManager.h"
#include "SupportScreens/Namespace.h"
#include "SupportScreens/PageSet/PageView.h"

namespace QM::SupportScreens {

namespace {

// Keeps a card at its width-to-height ratio, as large as fits, centred.
class CardBox : public QWidget {
public:
    // The card becomes this box's child, so deleting the box deletes the card too.
    CardBox(PageView* card, QWidget* parent) : QWidget(parent), card_(card) { card_->setParent(this); }

protected:
    // Fits the card inside a 16 px inset: full width if the card's height for that width fits,
    // else full height with width 0.875 times the height. Example: area 300x200 and the card
    // wanting 343 for 300 gives height 200, width 175, centred 62 px from each side.
    void resizeEvent(QResizeEvent*) override {
        const QRect area = rect().adjusted(16, 16, -16, -16);
        int width = area.width();
        int height = card_->heightForWidth(width);
        if (height > area.height()) {
            height = area.height();
            width = int(height * 0.875);
        }
        card_->setGeometry(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2, width,
                           height);
    }

private:
    PageView* card_;
};

// A version string that does not parse gives a null version, which compares below 16.7, so no
// carousel.
bool systemShowsCarousels() { return QVersionNumber::fromString(DeviceInfo::systemVersion()) >= QVersionNumber(16, 7); }

} // namespace

// Default wiring: the system clock and the shared package manager's current package.
PageSetView::PageSetView(QString pageSetKey, Page::Theme theme, QWidget* parent)
    : PageSetView(
          std::move(pageSetKey), theme, SystemClock::shared(), [] { return Package::Manager::shared().package(); },
          parent) {}

PageSetView::PageSetView(QString pageSetKey, Page::Theme theme, std::shared_ptr<Clock> clock, PackageSource source,
                         QWidget* parent)
    : QWidget(parent), pageSetKey_(std::move(pageSetKey)), theme_(theme), clock_(std::move(clock)),
      source_(std::move(source)) {
    setObjectName(QStringLiteral("pageSetView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    layout->addWidget(stack_);
}

// Invalidates the timer so its callback, which captures this, cannot run on a destroyed view.
PageSetView::~PageSetView() { stopPageTimer(); }

// Pages come in the set's id order; an unknown key gives none, ids without a page are skipped and
// a repeated id gives the page twice.
QList<Page> PageSetView::pages(const Package& package, const QString& pageSetKey) {
    const auto sets = package.pageSetsByID();
    const auto set = sets.constFind(pageSetKey);
    if (set == sets.constEnd()) return {};
    const auto byID = package.pagesByID();
    QList<Page> out;
    for (const QString& id : set->ids) {
        const auto page = byID.constFind(id);
        if (page != byID.constEnd()) out.append(*page);
    }
    return out;
}

QStringList PageSetView::pageIDs() const {
    QStringList ids;
    for (const Page& page : pages_) ids << page.id;
    return ids;
}

// In the card theme each stack entry is a CardBox, and the PageView is its direct child.
PageView* PageSetView::currentPageView() const {
    QWidget* current = stack_->currentWidget();
    if (!current) return nullptr;
    if (auto* view = qobject_cast<PageView*>(current)) return view;
    return current->findChild<PageView*>(QString(), Qt::FindDirectChildrenOnly);
}

void PageSetView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system; only shows made by the program reload the
    // package.
    if (!event->spontaneous()) loadPackage();
}

void PageSetView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) stopPageTimer();
}

// The timer stops first so no advance runs on the old pages, and the tab is clamped before rebuild
// so showSelected indexes the new stack.
void PageSetView::loadPackage() {
    stopPageTimer();
    if (!systemShowsCarousels()) {
        pages_.clear();
        rebuild();
        return;
    }
    // No source or no package gives an empty Package, hence no pages.
    package_ = source_ ? source_().value_or(Package{}) : Package{};
    pages_ = pages(package_, pageSetKey_);
    const auto set = package_.pageSetsByID().value(pageSetKey_);
    // Sets that ask for it start on a random page in 0 to count minus 1, so 4 pages give 0 to 3.
    if (set.offsetRandomly && !pages_.isEmpty())
        selectedTab_ = int(QRandomGenerator::system()->bounded(quint32(pages_.size())));
    // A tab kept from an earlier, longer snapshot must not point past this one.
    selectedTab_ = pages_.isEmpty() ? 0 : std::clamp(selectedTab_, 0, int(pages_.size()) - 1);
    rebuild();
    // Nothing to show means nothing to turn to.
    if (!pages_.isEmpty()) restartPageTimer();
}

void PageSetView::rebuild() {
    // widget(0) returns null once the stack is empty, which ends the loop; the old views are
    // deleted by the event loop later.
    while (QWidget* w = stack_->widget(0)) {
        stack_->removeWidget(w);
        w->deleteLater();
    }
    for (const Page& page : pages_) {
        auto* view = new PageView(page, theme_);
        // Card-themed pages are wrapped so they keep their shape at any size.
        if (theme_ == Page::Theme::card) stack_->addWidget(new CardBox(view, stack_));
        else stack_->addWidget(view);
    }
    showSelected();
}

void PageSetView::showSelected() {
    // An index outside the stack, as with no pages, leaves the current page as it is.
    if (selectedTab_ >= 0 && selectedTab_ < stack_->count()) stack_->setCurrentIndex(selectedTab_);
}

void PageSetView::restartPageTimer() {
    stopPageTimer();
    if (selectedTab_ < 0 || selectedTab_ >= pages_.size()) return;
    const auto duration = pages_.at(selectedTab_).duration;
    // A duration that is absent, zero, negative or NaN keeps the page up with no timer.
    if (!duration || !(*duration > 0)) return; // a page without a duration stays
    // Seconds are capped at one day before turning into milliseconds: 7.5 gives 7500 ms.
    const auto interval = std::chrono::milliseconds(qint64(std::min(*duration, 86'400.0) * 1000));
    // The callback captures this; stopPageTimer and the destructor invalidate the timer before
    // this goes away.
    timer_ = clock_->makeTimer(interval, true, [this] { advancePage(); });
}

void PageSetView::advancePage() {
    if (pages_.isEmpty()) {
        stopPageTimer();
        return;
    }
    // Wraps round: with 3 pages, tab 2 goes to 0.
    selectedTab_ = (selectedTab_ + 1) % int(pages_.size());
    showSelected();
    restartPageTimer();
}

void PageSetView::stopPageTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void PageSetView::swipeTo(int tab) {
    // Indices past either end are ignored, so swipes stop at the first and last page instead of
    // wrapping.
    if (tab < 0 || tab >= pages_.size()) return;
    selectedTab_ = tab;
    showSelected();
}

void PageSetView::mousePressEvent(QMouseEvent* event) {
    pressX_ = int(event->position().x());
    QWidget::mousePressEvent(event);
}

void PageSetView::mouseReleaseEvent(QMouseEvent* event) {
    // A drag of more than 50 px to the left goes to the next page, more than 50 px to the right to
    // the previous one; shorter moves do nothing.
    const int dx = int(event->position().x()) - pressX_;
    if (dx < -50) swipeTo(selectedTab_ + 1);
    else if (dx > 50) swipeTo(selectedTab_ - 1);
    QWidget::mouseReleaseEvent(event);
}

} // namespace QM::SupportScreens
