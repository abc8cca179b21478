#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QWidget>

#include "Core/Clock.h"
#include "SupportContent/Package.h"
#include "SupportScreens/Namespace.h"

class QStackedWidget;

namespace QM::SupportScreens {

class PageView;

// The pages of one page set as a carousel that turns by itself: each page stays up for
// its own duration; a page without one stops the turning until the next appearance.
// The package is read once per appearance, never followed.
class PageSetView : public QWidget {
    Q_OBJECT
public:
    using PackageSource = std::function<std::optional<Package>()>;

    PageSetView(QString pageSetKey, Page::Theme theme, QWidget* parent = nullptr);
    // With the clock that drives the turning and where the package comes from (tests).
    PageSetView(QString pageSetKey, Page::Theme theme, std::shared_ptr<Clock> clock, PackageSource source,
                QWidget* parent = nullptr);
    ~PageSetView() override;

    QString pageSetKey() const { return pageSetKey_; }
    int selectedTab() const { return selectedTab_; }
    int pageCount() const { return int(pages_.size()); }
    QStringList pageIDs() const;
    PageView* currentPageView() const;
    bool isTurning() const { return timer_ && timer_->isValid(); }

    // As a swipe by the user: shows `tab` at once and leaves the running timer alone.
    void swipeTo(int tab);

    // The pages the set resolves to in `package`, in order; missing ids are skipped.
    static QList<Page> pages(const Package& package, const QString& pageSetKey);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void loadPackage();
    void restartPageTimer();
    void advancePage();
    void stopPageTimer();
    void rebuild();
    void showSelected();

    QString pageSetKey_;
    Page::Theme theme_;
    std::shared_ptr<Clock> clock_;
    PackageSource source_;
    Package package_;
    QList<Page> pages_;
    int selectedTab_ = 0;
    std::shared_ptr<Timer> timer_;
    QStackedWidget* stack_ = nullptr;
    int pressX_ = 0;
};

} // namespace QM::SupportScreens
