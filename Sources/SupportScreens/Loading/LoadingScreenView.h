#pragma once

#include <memory>
#include <optional>

#include "SupportScreens/Common/Tracker.h"
#include "Core/Clock.h"
#include "SupportContent/Package.h"
#include "SupportScreens/Namespace.h"
#include "UI/ViewController.h"

class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace QM::SupportScreens {

class PageSetView;

// What the loading screen shows, whatever the flow's action type.
struct LoadingScreenContent {
    enum class Kind { idle, loading, finished };
    Kind kind = Kind::idle;
    QString title;
    std::optional<QString> message;
    bool isFailure = false;
    std::optional<int> progress;
    QString pageSetKey;
    friend bool operator==(const LoadingScreenContent&, const LoadingScreenContent&) = default;
};

// The first screen of a flow while it logs in and prepares: title, message, progress
// bar and the flow's page set as a carousel, or a failure card with the call-us line.
class LoadingScreenView : public UI::ViewController {
    Q_OBJECT
public:
    using PackageSource = std::function<std::optional<SupportContent::Package>()>;

    explicit LoadingScreenView(QWidget* parent = nullptr);
    // With where the package comes from and the carousel's clock (tests).
    LoadingScreenView(PackageSource source, std::shared_ptr<Clock> clock, QWidget* parent = nullptr);

    void display(const LoadingScreenContent& content);
    const LoadingScreenContent& content() const { return content_; }

    static QString callUsTitle();

protected:
    // Where the failure card's events go; set before the first display.
    void setTracker(Tracker tracker) { tracker_ = std::move(tracker); }

private:
    enum class Layout { empty, failure, compact, full };
    void rebuild(Layout layout, const LoadingScreenContent& content);
    void fill(const LoadingScreenContent& content);

    PackageSource source_;
    std::shared_ptr<Clock> clock_;
    LoadingScreenContent content_;
    Layout layout_ = Layout::empty;
    QString builtPageSetKey_;
    QWidget* body_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* message_ = nullptr;
    QProgressBar* progress_ = nullptr;
    PageSetView* carousel_ = nullptr;
    Tracker tracker_;
};

} // namespace QM::SupportScreens
