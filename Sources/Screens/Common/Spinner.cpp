/*
 * Draws the activity mark and hosts it in an overlay. ActivityIndicator turns its own mark with a
 * timer, while the static `draw` paints any single step; `frame` renders such a step into a pixmap
 * that buttons use as their icon. SpinnerViewController places one indicator in a translucent
 * rounded square over a background it never paints. Spinner creates that controller on first use,
 * reparents it onto a window to show it and detaches it again to hide it.
 */
#include "Screens/Common/Spinner.h"

#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "Screens/Namespace.h"
#include "UI/SystemColors.h"

namespace QM::Screens {

namespace {

// The frosted square: a translucent rounded fill, as a blur would look over a plain screen.
class FrostedSquare : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(242, 242, 247, 230));
        p.drawRoundedRect(rect(), 18, 18);
    }
};
} // namespace

ActivityIndicator::ActivityIndicator(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("activityIndicator"));
    setFixedSize(sizeHint());
    timer_ = new QTimer(this);
    // With 8 spokes the tick is 1000 / 8 = 125 ms, so the mark makes one full turn per second.
    timer_->setInterval(1000 / spokes);
    connect(timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % spokes;
        update();
    });
    // The timer starts at construction and nothing in this class stops it.
    timer_->start();
}

bool ActivityIndicator::isAnimating() const { return timer_->isActive(); }

void ActivityIndicator::draw(QPainter& p, int step, qreal side, const QColor& color) {
    p.setRenderHint(QPainter::Antialiasing);
    // Moving the origin to the centre lets each spoke be drawn straight up, with the painter
    // turning 360 / 8 = 45 degrees after each one.
    p.translate(side / 2.0, side / 2.0);
    const qreal outer = side / 2.0;
    for (int i = 0; i < spokes; ++i) {
        // The leading spoke is darkest; the ones behind it fade.
        const int age = (step - i + spokes) % spokes;
        p.setPen(
            QPen(UI::SystemColors::withOpacity(color, 1.0 - age * 0.1), outer * 0.22, Qt::SolidLine, Qt::RoundCap));
        // Each spoke runs from 45% to 90% of the radius, drawn with a pen 22% of the radius wide
        // and round caps.
        p.drawLine(QPointF(0, -outer * 0.45), QPointF(0, -outer * 0.9));
        p.rotate(360.0 / spokes);
    }
}

void ActivityIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The shorter side keeps the mark round in a non-square widget; the fixed 37 by 37 size set in
    // the constructor normally makes both sides equal.
    draw(p, step_, std::min(width(), height()), UI::SystemColors::label());
}

QPixmap ActivityIndicator::frame(int step, int size, const QColor& color, qreal devicePixelRatio) {
    // The pixmap holds size times ratio device pixels while drawing stays in logical units: a
    // 17-point mark at ratio 2 becomes 34 by 34 pixels.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // Cleared to transparent so only the spokes show over the button.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    draw(p, step, size, color);
    return pixmap;
}

SpinnerViewController::SpinnerViewController(QWidget* parent) : UI::ViewController(parent) {
    setObjectName(QStringLiteral("spinner"));
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    square_ = new FrostedSquare(this);
    square_->setObjectName(QStringLiteral("spinnerSquare"));
    square_->setFixedSize(100, 100);
    auto* inner = new QVBoxLayout(square_);
    inner->addWidget(new ActivityIndicator(square_), 0, Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(square_, 0, Qt::AlignCenter);
}

void SpinnerViewController::paintEvent(QPaintEvent*) {
    // Nothing: only the square covers what lies beneath.
}

// Deletes the controller whether or not it currently sits in a window; if Qt has already deleted
// it with its window, the QPointer is null and the delete does nothing.
Spinner::~Spinner() { delete viewController_.data(); }

SpinnerViewController* Spinner::viewController() {
    if (!viewController_) viewController_ = new SpinnerViewController();
    return viewController_;
}

void Spinner::show(QWidget* window) {
    if (!window) return;
    auto* controller = viewController();
    window_ = window;
    // As a child of the window the overlay covers the window's rect, and raise puts it above the
    // window's other children.
    controller->setParent(window);
    controller->setGeometry(window->rect());
    controller->show();
    controller->raise();
}

void Spinner::hide() {
    if (viewController_) {
        viewController_->hide();
        // Detaching keeps the controller alive if the window is later destroyed, so the next show
        // reuses it.
        viewController_->setParent(nullptr);
    }
    window_ = nullptr;
}

} // namespace QM::Screens
