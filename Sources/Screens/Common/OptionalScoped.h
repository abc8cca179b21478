#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QLabel>

#include "Core/Store.h"
#include "Screens/Namespace.h"
#include "UI/PlainLabel.h"

namespace QM::Screens {

// The content shown when an optional part of the state is absent as a screen is built.
inline QWidget* unwrappingFailureView() {
    auto* label = new UI::PlainLabel(QStringLiteral("Unwrapping failed!"));
    label->setObjectName(QStringLiteral("unwrappingFailureView"));
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: red;"));
    return label;
}

// Chooses once, when called: with the optional state present, the then-content over a store
// of the plain state (the present value while there is one, else the last one present); with
// it absent, the else-content for good. Actions go to `store` unchanged.
template <class S, class A, class E>
QWidget* optionalScoped(const std::shared_ptr<Store<std::optional<S>, A, E>>& store,
                        const std::function<QWidget*(std::shared_ptr<Store<S, A, E>>)>& thenContent,
                        const std::function<QWidget*()>& elseContent = unwrappingFailureView) {
    // Once the part is gone the content keeps showing its last value, not the one it was built
    // with: a screen on its way out must not show an outdated state.
    auto child = store->unwrapped();
    if (!child) return elseContent();
    return thenContent(std::move(child));
}

} // namespace QM::Screens
