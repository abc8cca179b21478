#include <cstddef>
#include <cstdint>

#include "Core/OutsidePicture.h"

// Any bytes as a picture from outside: refused or kept, never a crash; what is kept has only
// what decoding needs, so keeping it again changes nothing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    const auto kept = QM::Core::OutsidePicture::plain(bytes);
    if (!kept) return 0;
    if (kept->bytes.size() > bytes.size()) __builtin_trap();
    const auto again = QM::Core::OutsidePicture::plain(kept->bytes);
    if (!again || again->bytes != kept->bytes || again->format != kept->format) __builtin_trap();
    return 0;
}
