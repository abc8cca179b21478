#pragma once

#include <QWidget>

#include "SupportScreens/Namespace.h"
#include "UI/ViewController.h"

namespace QM::SupportScreens {

// The view controller a widget sits in, to present from.
inline UI::ViewController* presentingController(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* controller = qobject_cast<UI::ViewController*>(w)) return controller;
    return nullptr;
}

} // namespace QM::SupportScreens
