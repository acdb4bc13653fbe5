#include "platform/largepages.h"

#include <cstdint>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#ifdef __linux__
#include <sys/mman.h>
#endif

void preferLargePages(void* data, size_t size) {
#ifdef __linux__
    const auto begin = reinterpret_cast<uintptr_t>(data);
    const uintptr_t first = (begin + LargePageBytes - 1) & ~uintptr_t(LargePageBytes - 1);
    const uintptr_t last = (begin + size) & ~uintptr_t(LargePageBytes - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

LargePageMemory::LargePageMemory(size_t bytes) {
#ifdef __linux__
    if (bytes == 0)
        return;
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return;
    preferLargePages(memory, bytes);
    data_ = static_cast<char*>(memory);
    size_ = bytes;
#else
    (void)bytes;
#endif
}

LargePageMemory::~LargePageMemory() {
#ifdef __linux__
    if (data_)
        munmap(data_, size_);
#endif
}

void growHeapInLargeSteps() {
#ifdef __GLIBC__
    // A thread's heap takes its padding when it is made, within the 64 MiB
    // a thread heap spans: half of that leaves room for the request itself.
    mallopt(M_TOP_PAD, 32 << 20);
#endif
}
