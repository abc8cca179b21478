#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace QM::Screens {

// The large bold title of the onboarding screens ("titleLabel"), wrapping.
QLabel* makeTitleLabel(const QString& text, QWidget* parent);

} // namespace QM::Screens
