#pragma once

#include <QList>
#include <QUrl>

#include "Processors/Namespace.h"

namespace QM::Processors {

// Every service the processors reach, in every environment: what diagnostics checks.
QList<QUrl> processorServiceURLs();

} // namespace QM::Processors
