#include "Screens/Common/BarButton.h"

#include "Screens/Namespace.h"
#include "UI/StyleSheet.h"

namespace QM::Screens {

BarButton::BarButton(const QString& title, const QString& name, std::function<void()> action, QWidget* parent)
    : QPushButton(title, parent) {
    setObjectName(name);
    UI::StyleSheet::setLook(this, "bar");
    connect(this, &QPushButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
}

BarButton::BarButton(const QIcon& symbol, const QString& name, std::function<void()> action, QWidget* parent)
    : BarButton(QString(), name, std::move(action), parent) {
    setIcon(symbol);
    setIconSize(QSize(24, 24));
    // A symbol alone says nothing to a screen reader or a hovering pointer.
    setToolTip(name);
    setAccessibleName(name);
}

} // namespace QM::Screens
