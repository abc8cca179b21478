#pragma once

#include <functional>

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "UI/Namespace.h"

class QAbstractButton;
class QKeyEvent;
class QKeySequence;

namespace QM::UI {

class NavigationController;

// A screen: a widget with a title, bar items for the navigation bar, appearance hooks
// and modal presentation. Appearance follows the widget being shown or hidden.
class ViewController : public QWidget {
    Q_OBJECT
public:
    explicit ViewController(QWidget* parent = nullptr);
    ~ViewController() override;

    QString title() const { return title_; }
    void setTitle(const QString& title);

    // Buttons shown on the navigation bar while this controller is on top; it owns them.
    QList<QAbstractButton*> leftBarItems() const { return alive(leftBarItems_); }
    QList<QAbstractButton*> rightBarItems() const { return alive(rightBarItems_); }
    void setLeftBarItems(QList<QAbstractButton*> items);
    void setRightBarItems(QList<QAbstractButton*> items);
    // Hides the back button of the bar while this controller is on top.
    void setHidesBackButton(bool hides);
    bool hidesBackButton() const { return hidesBackButton_; }
    // The bar item that Escape presses while this controller is on top and shows no back
    // button: its Close, Done or a back of its own. None while it is hidden or disabled, or
    // while `allowed`, when given, says no.
    void setEscapeItem(QAbstractButton* item, std::function<bool()> allowed = {});
    QAbstractButton* escapeItem() const;

    // The controller that shows `widget`: the widget itself when it is one, else the innermost
    // one around it; none outside any.
    static ViewController* of(QWidget* widget);
    // What a phone calls closing the keyboard: the focused control lets go of the keys and the
    // screen around it keeps them, so that they never fall out of the flow.
    static void closeKeyboard();
    // The keys that go back: the platform's Back and Alt+Left.
    static QList<QKeySequence> backKeys();
    // The keys that are the kit's while its flow has the keyboard, whatever a host binds to
    // them: Escape, Return (and Enter) and the back keys.
    static bool isFlowKey(const QKeyEvent* key);

    NavigationController* navigationController() const;

    // Puts `controller` over this controller's window until dismissed; never blocks.
    void present(ViewController* controller, std::function<void()> completion = {});
    // Dismisses what this controller presents, or this controller when it is presented.
    void dismiss(std::function<void()> completion = {});
    // Dismisses this controller when it is presented, whatever it presents: it goes with all that
    // it and the controllers inside it present. The completion runs either way.
    void dismissItself(std::function<void()> completion = {});
    // Dismisses whatever this controller and the controllers inside it present, leaving it.
    void dismissPresentedWithin();
    // What is presented over this controller, by it or the controllers inside it, and over those
    // in turn: each sheet, then what is over it.
    QList<ViewController*> presentedOver() const;
    ViewController* presentedViewController() const { return presented_; }
    ViewController* presentingViewController() const { return presenting_; }

    bool isVisibleOnScreen() const { return appeared_; }
    // Whether Escape dismisses this controller while it is presented (a sheet); a flow that
    // must close through its own steps turns it off.
    void setDismissesOnEscape(bool dismisses) { dismissesOnEscape_ = dismisses; }

signals:
    void titleChanged(const QString& title);
    void barItemsChanged();
    void dismissed();

protected:
    virtual void viewWillAppear() {}
    virtual void viewDidAppear() {}
    virtual void viewWillDisappear() {}
    virtual void viewDidDisappear() {}

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Return presses the focused button; Escape dismisses a presented controller. Every key no
    // control took stops at the outermost controller, presented or shown by the host: the host's
    // widgets never get them.
    void keyPressEvent(QKeyEvent* event) override;
    // A presented controller keeps Tab inside itself, however few stops it has, so the host's
    // controls under it cannot be reached (and pressed) unseen. A control that hides or is disabled hands the
    // keys on to the next control of its own screen, else to the flow's top screen: never out of the
    // flow, presented or shown beside the host's controls. Only Tab leaves a flow the host shows.
    bool focusNextPrevChild(bool next) override;

private:
    using Items = QList<QPointer<QAbstractButton>>;
    static QList<QAbstractButton*> alive(const Items& items);
    Items adopt(const QList<QAbstractButton*>& items);
    // The enabled button inside this controller that has the keyboard focus, if any.
    QAbstractButton* focusedButton() const;
    // The outermost controller of a window takes the keys back when the focused control went
    // away (deleted, or disabled with what holds it) and left none.
    void keepFocus(QWidget* old, QWidget* now);
    // The screen shown inside this controller (the top of its stack), else this controller.
    ViewController* topScreen();
    // The outermost controller gives the keys to its top screen: its first stop, else the screen.
    // `whenShown`: once the screen change under way is over, holding them itself until then.
    void giveKeysToTopScreen(bool whenShown);
    // The outermost controller gives the keys to its top screen as its window becomes active, when
    // the control that last had them there is gone from sight.
    void takeKeysOnActivation();
    // The outermost controller gives Qt's focus back to `had`, its control the keys go to, when
    // usable; else to its top screen.
    void takeKeysBack(QWidget* had);

    QString title_;
    // Guarded: a navigation bar that shows them may be destroyed first.
    Items leftBarItems_;
    Items rightBarItems_;
    bool hidesBackButton_ = false;
    bool appeared_ = false;
    bool dismissesOnEscape_ = true;
    std::function<bool()> escapeAllowed_;
    QPointer<QAbstractButton> escapeItem_;
    QMetaObject::Connection focusKeeper_;
    QSize hostMinimum_; // the host's own minimum, given back on dismissal
    QPointer<ViewController> presented_;
    QPointer<ViewController> presenting_;
    QPointer<QWidget> focusBefore_; // what had the keys when this controller was presented
};

} // namespace QM::UI
