#include <cstddef>
#include <cstdint>

#include "Screens/WebFeature/DataURL.h"

// Any text a page posts as a file: a file only with a known name, a reason only on failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto file = QM::Screens::DataURL::parse(text);
    using O = QM::Screens::DataURL::Outcome;
    if ((file.outcome == O::file) == file.fileName.isEmpty()) __builtin_trap();
    if ((file.outcome == O::failed) == file.message.isEmpty()) __builtin_trap();
    return 0;
}
