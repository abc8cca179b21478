#pragma once

#include <QList>
#include <QPointer>

#include "UI/Namespace.h"
#include "UI/ViewController.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace QM::UI {

// A stack of view controllers under a bar with the top one's title, its bar items and
// a back button; it owns the controllers on its stack.
class NavigationController : public ViewController {
    Q_OBJECT
public:
    explicit NavigationController(ViewController* root = nullptr, QWidget* parent = nullptr);

    QList<ViewController*> viewControllers() const;
    ViewController* topViewController() const;

    void pushViewController(ViewController* controller);
    // Pops the top controller (never the root); returns false when only the root is left.
    bool popViewController();
    void popToRootViewController();
    // Replaces the whole stack; controllers no longer on it are deleted.
    void setViewControllers(QList<ViewController*> controllers);

    void setNavigationBarHidden(bool hidden);
    QWidget* navigationBar() const { return bar_; }

signals:
    void stackChanged();

protected:
    // Escape goes back where the bar shows a back button, else presses the top controller's
    // escape item (its Close or Done).
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool showsBackButton() const;
    void showTop();
    void updateBar();

    QWidget* bar_ = nullptr;
    QPushButton* back_ = nullptr;
    QLabel* title_ = nullptr;
    QHBoxLayout* leftItems_ = nullptr;
    QHBoxLayout* rightItems_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QList<QPointer<ViewController>> controllers_;
    QList<QMetaObject::Connection> topConnections_;
};

} // namespace QM::UI
