#pragma once

#include <QIcon>

#include "Screens/Namespace.h"

namespace QM::Screens {

// The flow's bar symbols, drawn by us so that no font or image file is needed.
enum class BarSymbol { support, transactions, settings, closeSheet, back };
QIcon barIcon(BarSymbol symbol, const QColor& color);

} // namespace QM::Screens
