#pragma once

#include <QList>
#include <QUrl>

namespace QM {

// Every service the processors reach, in every environment: what diagnostics checks.
QList<QUrl> processorServiceURLs();

} // namespace QM
