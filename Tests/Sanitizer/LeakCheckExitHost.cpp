// A program that ends with its main thread's block of a run-time loaded library's thread-locals 16
// bytes into a page, where the address sanitizer of GCC 12 and older takes it for the two-word
// header an old C library put before such a block, and reads a start and a length out of the
// allocation's own header: LeakSanitizer's tracer then scans that made-up range as the program
// ends, and dies of it unless the run's options keep the sanitizer off the C library's
// thread-local lookup.
//
//     LeakCheckExitHost nothing | leak
//
// leak: an allocation no one holds is left behind too, which the leak check must still report.
// Exits 2 when the library cannot be loaded and 3 when the block did not land where it must.
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

void* volatile leftBehind = nullptr;

} // namespace

int main(int argc, char** argv) {
    void* library = dlopen(QM_DYNAMIC_TLS_MODULE, RTLD_NOW);
    if (!library) return 2;
    auto* block = reinterpret_cast<void* (*)()>(dlsym(library, "qmDynamicTlsBlock"));
    if (!block) return 2;

    // Run with no quarantine, a freed allocation is the next one of its size: here the block's,
    // made as this thread first reaches it.
    std::vector<void*> held;
    std::uintptr_t spot = 0;
    while (!spot && held.size() < 1'000'000) {
        void* allocation = std::malloc(16);
        if (reinterpret_cast<std::uintptr_t>(allocation) % 4096 == 16)
            spot = reinterpret_cast<std::uintptr_t>(allocation);
        else held.push_back(allocation);
    }
    std::free(reinterpret_cast<void*>(spot));
    const bool landed = spot && reinterpret_cast<std::uintptr_t>(block()) == spot;
    for (void* allocation : held) std::free(allocation);
    if (!landed) return 3;

    if (argc > 1 && std::strcmp(argv[1], "leak") == 0) {
        // Made and dropped on a thread that has ended, so no stack or register left holds it.
        std::thread([] {
            leftBehind = std::malloc(4242);
            leftBehind = nullptr;
        }).join();
    }
    return 0;
}
