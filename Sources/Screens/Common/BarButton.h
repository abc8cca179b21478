#pragma once

#include <functional>

#include <QPushButton>

#include "Screens/Namespace.h"

namespace QM::Screens {

// A button of a screen's navigation bar: flat, with a text or a symbol, and named so that a
// test or a scripted tour can find it. The action runs on every click.
class BarButton : public QPushButton {
    Q_OBJECT
public:
    BarButton(const QString& title, const QString& name, std::function<void()> action, QWidget* parent = nullptr);
    BarButton(const QIcon& symbol, const QString& name, std::function<void()> action, QWidget* parent = nullptr);
};

} // namespace QM::Screens
