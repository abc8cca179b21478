// A library loaded at run time whose thread-local block is as small as an allocation gets: the C
// library allocates it with malloc the first time a thread reaches it.
extern "C" __attribute__((visibility("default"))) void* qmDynamicTlsBlock() {
    static thread_local char block[16];
    return block;
}
