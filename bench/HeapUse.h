#pragma once

#include <cstddef>

// The bytes this process holds from the allocator, counted by the bench's own malloc family
// over the C library's: what is live now, and the most that was live since the last mark.
namespace HeapUse {

std::size_t live();
// Starts a new peak at what is live now.
void markPeak();
std::size_t peakSinceMark();

} // namespace HeapUse
