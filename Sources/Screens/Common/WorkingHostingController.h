#pragma once

#include <QPointer>

#include "Screens/Namespace.h"
#include "UI/ViewController.h"

namespace QM::Screens {

// A screen that hosts one view, filling it and clipped to it, over the system
// background; the view is owned by the screen and released with it.
class WorkingHostingController : public UI::ViewController {
    Q_OBJECT
public:
    explicit WorkingHostingController(QWidget* content, QWidget* parent = nullptr);

    QWidget* hosted() const { return content_; }

private:
    QPointer<QWidget> content_;
};

} // namespace QM::Screens
