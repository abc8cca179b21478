/*
 * Keeps a stack of view controllers in a stacked widget, under a bar that shows the top
 * controller's title, its left and right bar items and a back button. Push, pop and
 * setViewControllers all change controllers_ and then call showTop. showTop moves its signal
 * connections to the new top and calls updateBar, which rebuilds the bar from the top controller.
 * Controllers that leave the stack go through KitLoops::deleteWhenOut, so none is deleted while a
 * loop may still run inside it. The title is not part of the bar's layout: NavigationBar places it
 * by hand, centred between the items.
 */
#include "UI/NavigationController.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "UI/KitLoops.h"
#include "UI/Namespace.h"
#include "UI/PlainLabel.h"
#include "UI/StyleSheet.h"

namespace QM::UI {

namespace {

// The bar lays out its items at its edges and keeps the title in its middle, however wide the
// items on either side are; a long title gives way to them.
class NavigationBar : public QWidget {
public:
    using QWidget::QWidget;

    void setTitle(QLabel* title, QHBoxLayout* left, QHBoxLayout* right) {
        title_ = title;
        left_ = left;
        right_ = right;
    }

protected:
    // The base handler runs first, so the layout has placed the items before the title is placed
    // over them.
    bool event(QEvent* event) override {
        const bool handled = QWidget::event(event);
        // The layout has placed the items by now.
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) placeTitle();
        return handled;
    }

private:
    // leftEdge becomes the right edge of the rightmost visible left item or of the back button,
    // and rightEdge the left edge of the leftmost visible right item. The title is centred on the
    // bar, and its half-width is the smaller room on either side less the gap. For example, with
    // width 400, leftEdge 80 and rightEdge 299, the rooms are 120 and 100, so half is 92 and the
    // title spans x 108 to 292.
    void placeTitle() {
        if (!title_ || !layout()) return;
        // Activating the layout first makes the item geometries current before they are read.
        layout()->activate();
        int leftEdge = layout()->contentsRect().left();
        int rightEdge = layout()->contentsRect().right();
        for (auto* item : {left_, right_}) {
            for (int i = 0; i < item->count(); ++i) {
                const QWidget* w = item->itemAt(i)->widget();
                if (!w || w->isHidden()) continue;
                if (item == left_) leftEdge = std::max(leftEdge, w->geometry().right() + 1);
                else rightEdge = std::min(rightEdge, w->geometry().left() - 1);
            }
        }
        if (const QWidget* back = findChild<QWidget*>(QStringLiteral("navigationBackButton"));
            back && !back->isHidden())
            leftEdge = std::max(leftEdge, back->geometry().right() + 1);
        const int gap = 8;
        // The half-width is clamped at 0, so in a crowded bar the title is zero wide rather than
        // negative.
        const int half = std::max(0, std::min(width() / 2 - leftEdge, rightEdge + 1 - width() / 2) - gap);
        title_->setGeometry(width() / 2 - half, 0, 2 * half, height());
    }

    QLabel* title_ = nullptr;
    QHBoxLayout* left_ = nullptr;
    QHBoxLayout* right_ = nullptr;
};

} // namespace

NavigationController::NavigationController(ViewController* root, QWidget* parent) : ViewController(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new NavigationBar(this);
    // bar_ keeps only the QWidget pointer; the local pointer keeps the NavigationBar type, which
    // setTitle needs.
    bar_ = bar;
    bar_->setObjectName(QStringLiteral("navigationBar"));
    // The bar's own background from the style sheet, the same over every screen.
    bar_->setAttribute(Qt::WA_StyledBackground);
    auto* barLayout = new QHBoxLayout(bar_);
    barLayout->setContentsMargins(8, 6, 8, 6);
    back_ = new QPushButton(QStringLiteral("‹ Back"), bar_);
    back_->setObjectName(QStringLiteral("navigationBackButton"));
    StyleSheet::setLook(back_, "bar");
    connect(back_, &QPushButton::clicked, this, [this] { popViewController(); });
    // Alt+Left goes back too, whichever control has the keys (a button takes a bare Left); with
    // no back button it does what Escape does.
    auto* goBack = new QShortcut(this);
    goBack->setKeys(backKeys());
    // The shortcut only fires while the keys are inside this controller or its children, so nested
    // navigation controllers each answer for their own stack.
    goBack->setContext(Qt::WidgetWithChildrenShortcut);
    connect(goBack, &QShortcut::activated, this, [this] {
        if (showsBackButton()) back_->click();
        else if (ViewController* top = topViewController(); top && top->escapeItem()) top->escapeItem()->click();
    });
    // These layouts are created without a parent; addLayout below puts them inside the bar's
    // layout, which then owns them.
    leftItems_ = new QHBoxLayout();
    rightItems_ = new QHBoxLayout();
    auto* title = new PlainLabel(bar_);
    title->setObjectName(QStringLiteral("navigationTitle"));
    // A title longer than its room ends in an ellipsis rather than losing both its ends.
    title->setElidesAtEnd(true);
    title_ = title;
    title_->setAlignment(Qt::AlignCenter);
    QFont font = title_->font();
    font.setBold(true);
    title_->setFont(font);
    bar->setTitle(title_, leftItems_, rightItems_);
    barLayout->addWidget(back_);
    barLayout->addLayout(leftItems_);
    // The stretch pushes the left items and the right items to the edges. The title sits in the
    // space between them, outside the layout.
    barLayout->addStretch(1);
    barLayout->addLayout(rightItems_);
    // The bar is as tall as its items or its title, whichever needs more.
    bar_->setMinimumHeight(title_->sizeHint().height() + 12);
    layout->addWidget(bar_);

    stack_ = new QStackedWidget(this);
    layout->addWidget(stack_, 1);

    // With no root, updateBar still runs, so the bar starts with an empty title and a hidden back
    // button.
    if (root) pushViewController(root);
    else updateBar();
}

// controllers_ holds guarded pointers, so a controller deleted elsewhere drops out of this list
// rather than showing up as a null entry.
QList<ViewController*> NavigationController::viewControllers() const {
    QList<ViewController*> out;
    for (const auto& c : controllers_)
        if (c) out.append(c.data());
    return out;
}

ViewController* NavigationController::topViewController() const {
    const auto list = viewControllers();
    return list.isEmpty() ? nullptr : list.last();
}

void NavigationController::pushViewController(ViewController* controller) {
    if (!controller) return;
    stack_->addWidget(controller);
    controllers_.append(controller);
    showTop();
}

// The popped controller is first taken out of controllers_, and the new top is made current,
// before it leaves the stacked widget. showTop therefore drops its signal connections and hides
// its bar items first. Its deletion then waits until no loop may run inside it.
bool NavigationController::popViewController() {
    if (viewControllers().size() < 2) return false;
    ViewController* top = topViewController();
    controllers_.removeAll(top);
    showTop();
    stack_->removeWidget(top);
    KitLoops::shared().deleteWhenOut(top);
    return true;
}

void NavigationController::popToRootViewController() {
    // Each pop returns false once fewer than two controllers are left, which ends the loop with
    // the root still in place.
    while (popViewController()) {}
}

// Controllers already in the stacked widget are not added a second time. Old controllers that are
// not in the new list are removed and deleted only after the new top is shown, so the stacked
// widget is never left showing one that is being removed.
void NavigationController::setViewControllers(QList<ViewController*> controllers) {
    const auto old = viewControllers();
    controllers_.clear();
    for (auto* c : controllers) {
        if (stack_->indexOf(c) < 0) stack_->addWidget(c);
        controllers_.append(c);
    }
    showTop();
    for (auto* c : old) {
        if (controllers.contains(c)) continue;
        stack_->removeWidget(c);
        KitLoops::shared().deleteWhenOut(c);
    }
}

// isVisibleTo(this) checks the flags relative to this controller, so the answer holds even while
// the controller itself is hidden.
bool NavigationController::showsBackButton() const { return back_->isVisibleTo(this) && bar_->isVisibleTo(this); }

// Escape presses the back button when the bar shows one, and otherwise the top controller's escape
// item. When neither exists, the key goes on to the base handler.
void NavigationController::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        QAbstractButton* out = showsBackButton() ? back_ : nullptr;
        if (ViewController* top = topViewController(); !out && top) out = top->escapeItem();
        if (out) {
            out->click();
            event->accept();
            return;
        }
    }
    ViewController::keyPressEvent(event);
}

void NavigationController::setNavigationBarHidden(bool hidden) { bar_->setVisible(!hidden); }

// Connections to the old top are dropped first; without this, a controller below the top could
// still rewrite the title and items. stackChanged is emitted on every push, pop and replacement.
void NavigationController::showTop() {
    for (const auto& connection : topConnections_) disconnect(connection);
    topConnections_.clear();
    if (ViewController* top = topViewController()) {
        stack_->setCurrentWidget(top);
        topConnections_.append(connect(top, &ViewController::titleChanged, this, [this] { updateBar(); }));
        topConnections_.append(connect(top, &ViewController::barItemsChanged, this, [this] { updateBar(); }));
    }
    updateBar();
    emit stackChanged();
}

// Every item is taken out of both item layouts, and the item of every controller except the top is
// hidden. The top's items are then added back and shown, so only the top's items appear on the
// bar.
void NavigationController::updateBar() {
    ViewController* top = topViewController();
    // Items of controllers below the top go back to their owners, hidden.
    for (auto* layout : {leftItems_, rightItems_}) {
        while (auto* item = layout->takeAt(0)) {
            if (QWidget* w = item->widget()) w->hide();
            delete item;
        }
    }
    for (auto* c : viewControllers()) {
        for (auto* b : c->leftBarItems() + c->rightBarItems())
            if (c != top) b->hide();
    }
    title_->setText(top ? top->title() : QString());
    // The back button shows only when there are at least two controllers and the top does not ask
    // to hide it.
    back_->setVisible(viewControllers().size() > 1 && top && !top->hidesBackButton());
    if (!top) return;
    // An item without a look of its own takes the bar's, with its ring, never the platform's grey.
    const auto showItem = [](QAbstractButton* b, QHBoxLayout* layout) {
        // An empty qmStyle property marks an item that has no look of its own.
        if (b->property("qmStyle").toString().isEmpty()) StyleSheet::setLook(b, "bar");
        layout->addWidget(b);
        b->show();
    };
    for (auto* b : top->leftBarItems()) showItem(b, leftItems_);
    for (auto* b : top->rightBarItems()) showItem(b, rightItems_);
}

} // namespace QM::UI
