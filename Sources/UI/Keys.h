#pragma once

#include <QKeyEvent>

#include "UI/Namespace.h"

// The keys the kit's controls act on, read one way wherever a control reads them.
namespace QM::UI::Keys {

// Return or Enter, on its own or with Shift or the keypad's.
inline bool isEnter(const QKeyEvent* key) {
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// Tab or Shift+Tab.
inline bool isTab(const QKeyEvent* key) {
    return (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// Space on its own.
inline bool isSpace(const QKeyEvent* key) {
    return key->key() == Qt::Key_Space && !(key->modifiers() & ~Qt::KeypadModifier);
}

} // namespace QM::UI::Keys
