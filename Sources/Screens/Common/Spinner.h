#pragma once

#include <QPointer>
#include <QWidget>

#include "Screens/Namespace.h"
#include "UI/ViewController.h"

class QPainter;
class QTimer;

namespace QM::Screens {

// A turning activity mark, drawn by us.
class ActivityIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr int spokes = 8;

    explicit ActivityIndicator(QWidget* parent = nullptr);
    bool isAnimating() const;
    // One still of the turning mark, `step` spokes on from the first.
    static QPixmap frame(int step, int size, const QColor& color, qreal devicePixelRatio = 1.0);
    QSize sizeHint() const override { return {37, 37}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static void draw(QPainter& painter, int step, qreal side, const QColor& color);

    QTimer* timer_ = nullptr;
    int step_ = 0;
};

// An activity overlay: a blurred, rounded 100-point square with a large activity mark,
// over a clear background so that only the square covers what lies beneath.
class SpinnerViewController : public UI::ViewController {
    Q_OBJECT
public:
    explicit SpinnerViewController(QWidget* parent = nullptr);
    QWidget* square() const { return square_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* square_ = nullptr;
};

// Shows and hides a spinner over a window.
class Spinner {
public:
    Spinner() = default;
    Spinner(const Spinner&) = delete;
    Spinner& operator=(const Spinner&) = delete;
    ~Spinner();

    // Made on first use.
    SpinnerViewController* viewController();
    void show(QWidget* window);
    void hide();
    QWidget* window() const { return window_; }

private:
    QPointer<SpinnerViewController> viewController_;
    QPointer<QWidget> window_;
};

} // namespace QM::Screens
