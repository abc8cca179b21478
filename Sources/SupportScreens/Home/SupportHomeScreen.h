#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "Core/Clock.h"
#include "SupportContent/Package.h"
#include "SupportScreens/Diagnostics/DiagnosticsScreen.h"
#include "SupportScreens/Namespace.h"
#include "UI/ViewController.h"

class QLineEdit;
class QVBoxLayout;

namespace QM::UI {
class NavigationController;
}

namespace QM::SupportScreens {

// The support centre's first screen: searchable videos and articles of the package,
// then the "Call us" and "My device" tiles. The package is read at each appearance.
class SupportHomeScreen : public UI::ViewController {
    Q_OBJECT
public:
    using PackageSource = std::function<std::optional<Package>()>;

    SupportHomeScreen(DiagnosticsAndLogs::DiagnosticsScreen::Source diagnostics, bool isBeingPresentedModally,
                      QString searchContext = {}, QWidget* parent = nullptr);
    SupportHomeScreen(DiagnosticsAndLogs::DiagnosticsScreen::Source diagnostics, bool isBeingPresentedModally,
                      QString searchContext, PackageSource source, std::shared_ptr<Clock> clock,
                      QWidget* parent = nullptr);

    // The modal form: the screen in a navigation stack of its own, with its title and close button.
    static UI::NavigationController* makeModal(DiagnosticsAndLogs::DiagnosticsScreen::Source diagnostics);

    void setSearchText(const QString& text);
    QString searchText() const;
    Package displayedPackage() const;

    static bool articleMatchesSearch(const Article& article, const QString& searchText, const QString& searchContext);
    static bool videoMatchesSearch(const Video& video, const QString& searchText, const QString& searchContext);
    static Package displayed(const Package& package, const QString& searchText, const QString& searchContext);

protected:
    void viewDidAppear() override;

private:
    void loadPackage();
    void rebuildList();

    DiagnosticsAndLogs::DiagnosticsScreen::Source diagnostics_;
    bool modal_;
    QString searchContext_;
    PackageSource source_;
    std::shared_ptr<Clock> clock_;
    Package package_;
    QLineEdit* search_ = nullptr;
    QVBoxLayout* list_ = nullptr;
};

} // namespace QM::SupportScreens
