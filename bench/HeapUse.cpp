#include "HeapUse.h"

#include <atomic>
#include <cerrno>

#include <malloc.h>

// The C library's own entry points; every allocation of the program, Qt's and the kit's
// included, comes through the functions below and goes on to these.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void __libc_free(void* pointer);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};

} // namespace

// A sanitizer brings an allocator of its own: the bench then counts nothing rather than bypass it.
#if !defined(__SANITIZE_ADDRESS__)
namespace {

void* added(void* pointer) {
    if (!pointer) return pointer;
    const std::size_t size = malloc_usable_size(pointer);
    const std::size_t now = liveBytes.fetch_add(size, std::memory_order_relaxed) + size;
    std::size_t peak = peakBytes.load(std::memory_order_relaxed);
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {}
    return pointer;
}

void removed(void* pointer) {
    if (pointer) liveBytes.fetch_sub(malloc_usable_size(pointer), std::memory_order_relaxed);
}

} // namespace

extern "C" {

void* malloc(std::size_t size) { return added(__libc_malloc(size)); }
void* calloc(std::size_t count, std::size_t size) { return added(__libc_calloc(count, size)); }
void free(void* pointer) {
    removed(pointer);
    __libc_free(pointer);
}
void* realloc(void* pointer, std::size_t size) {
    const std::size_t before = pointer ? malloc_usable_size(pointer) : 0;
    void* moved = __libc_realloc(pointer, size);
    // A failed realloc leaves the old block as it was; one to size 0 frees it.
    if (moved || size == 0) liveBytes.fetch_sub(before, std::memory_order_relaxed);
    return added(moved);
}
void* memalign(std::size_t alignment, std::size_t size) { return added(__libc_memalign(alignment, size)); }
void* aligned_alloc(std::size_t alignment, std::size_t size) { return added(__libc_memalign(alignment, size)); }
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    void* pointer = added(__libc_memalign(alignment, size));
    if (!pointer) return ENOMEM;
    *out = pointer;
    return 0;
}
void* valloc(std::size_t size) { return added(__libc_memalign(4096, size)); }

} // extern "C"
#endif

namespace HeapUse {

std::size_t live() { return liveBytes.load(std::memory_order_relaxed); }
void markPeak() { peakBytes.store(live(), std::memory_order_relaxed); }
std::size_t peakSinceMark() { return peakBytes.load(std::memory_order_relaxed); }

} // namespace HeapUse
