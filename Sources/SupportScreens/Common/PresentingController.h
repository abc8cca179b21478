#pragma once

#include <QWidget>

#include "UI/ViewController.h"

namespace QM::Support {

// The view controller a widget sits in, to present from.
inline UI::ViewController* presentingController(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* controller = qobject_cast<UI::ViewController*>(w)) return controller;
    return nullptr;
}

} // namespace QM::Support
