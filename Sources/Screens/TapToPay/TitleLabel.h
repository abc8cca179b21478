#pragma once

#include <QString>

#include "Screens/Namespace.h"

class QLabel;
class QWidget;

namespace QM::Screens {

// The large bold title of the onboarding screens ("titleLabel"), wrapping.
QLabel* makeTitleLabel(const QString& text, QWidget* parent);

} // namespace QM::Screens
