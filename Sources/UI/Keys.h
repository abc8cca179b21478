#pragma once

#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

#include "UI/Namespace.h"

// The keys the kit's controls act on, read one way wherever a control reads them.
namespace QM::UI::Keys {

// The key as a shortcut names it: the keypad's keys are the same keys.
inline QKeySequence typed(const QKeyEvent* key) {
    return QKeySequence(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
}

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

// A key `control` edits its text with, which is the control's ahead of any shortcut on it:
// Backspace, Delete or a typed character, in a control that takes typed text (a field, a spin
// box, the amount) and is enabled.
inline bool editsWith(const QWidget* control, const QKeyEvent* key) {
    if (!control || !control->isEnabled() || !control->testAttribute(Qt::WA_InputMethodEnabled)) return false;
    const Qt::KeyboardModifiers held = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)
        return !(held & (Qt::AltModifier | Qt::MetaModifier));
    return !held && !key->text().isEmpty() && key->text().front().isPrint();
}

} // namespace QM::UI::Keys
