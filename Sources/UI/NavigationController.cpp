#include "UI/NavigationController.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "UI/Namespace.h"

namespace QM::UI {

NavigationController::NavigationController(ViewController* root, QWidget* parent) : ViewController(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    bar_ = new QWidget(this);
    bar_->setObjectName(QStringLiteral("navigationBar"));
    bar_->setAutoFillBackground(true);
    auto* barLayout = new QHBoxLayout(bar_);
    barLayout->setContentsMargins(8, 6, 8, 6);
    back_ = new QPushButton(QStringLiteral("‹ Back"), bar_);
    back_->setObjectName(QStringLiteral("navigationBackButton"));
    back_->setFlat(true);
    connect(back_, &QPushButton::clicked, this, [this] { popViewController(); });
    // Alt+Left goes back too, whichever control has the keys (a button takes a bare Left).
    auto* goBack = new QShortcut(this);
    QList<QKeySequence> backKeys = QKeySequence::keyBindings(QKeySequence::Back);
    if (!backKeys.contains(QKeySequence(Qt::ALT | Qt::Key_Left))) backKeys.append(QKeySequence(Qt::ALT | Qt::Key_Left));
    goBack->setKeys(backKeys);
    goBack->setContext(Qt::WidgetWithChildrenShortcut);
    connect(goBack, &QShortcut::activated, this, [this] {
        if (showsBackButton()) back_->click();
    });
    leftItems_ = new QHBoxLayout();
    rightItems_ = new QHBoxLayout();
    title_ = new QLabel(bar_);
    title_->setObjectName(QStringLiteral("navigationTitle"));
    title_->setAlignment(Qt::AlignCenter);
    QFont font = title_->font();
    font.setBold(true);
    title_->setFont(font);
    barLayout->addWidget(back_);
    barLayout->addLayout(leftItems_);
    barLayout->addWidget(title_, 1);
    barLayout->addLayout(rightItems_);
    layout->addWidget(bar_);

    stack_ = new QStackedWidget(this);
    layout->addWidget(stack_, 1);

    if (root) pushViewController(root);
    else updateBar();
}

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

bool NavigationController::popViewController() {
    if (viewControllers().size() < 2) return false;
    ViewController* top = topViewController();
    controllers_.removeAll(top);
    showTop();
    stack_->removeWidget(top);
    top->deleteLater();
    return true;
}

void NavigationController::popToRootViewController() {
    while (popViewController()) {}
}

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
        c->deleteLater();
    }
}

bool NavigationController::showsBackButton() const { return back_->isVisibleTo(this) && bar_->isVisibleTo(this); }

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
    back_->setVisible(viewControllers().size() > 1 && top && !top->hidesBackButton());
    if (!top) return;
    for (auto* b : top->leftBarItems()) {
        leftItems_->addWidget(b);
        b->show();
    }
    for (auto* b : top->rightBarItems()) {
        rightItems_->addWidget(b);
        b->show();
    }
}

} // namespace QM::UI
