#pragma once

#include <QString>

#include <cstddef>

// The few places where loading a large project talks to the allocator, the
// kernel or the processor below Qt. Each is only a hint or a tuning: where the
// system or the compiler has no such thing, it does nothing and the program
// works as before, only slower.
//
// FRAMELO_PORTABLE_MEMORY builds this unit as on a system that has none of
// them (tests/core/platform proves that it builds and runs that way).
//
// Each can be turned off for a benchmark with FRAMELO_NO_<NAME>=1 in the
// environment (read once): bench/compare.sh --tricks sets them one by one.
// The figures below come from it (27 MB project of 500,000 frames over an
// 8192 x 8192 pack, medians of 5 runs, C.UTF-8 / en_US.UTF-8, ratio of the
// figure without the trick to the one with it); bench/README.md has them all.

#if !defined(FRAMELO_PORTABLE_MEMORY) && defined(__has_builtin)
#if __has_builtin(__builtin_prefetch)
#define FRAMELO_HAS_PREFETCH 1
#endif
#endif

enum class MemoryTrick {
    Prefetch,   // FRAMELO_NO_PREFETCH
    LargePages, // FRAMELO_NO_LARGE_PAGES
    HeapSteps,  // FRAMELO_NO_HEAP_STEPS
    TrimHeap,   // FRAMELO_NO_TRIM_HEAP
    TreeBlock,  // FRAMELO_NO_TREE_BLOCK
};
// False when FRAMELO_NO_<NAME> is set in the environment.
bool memoryTrickOn(MemoryTrick trick);

namespace memory_detail {
inline bool prefetching() {
    static const bool on = memoryTrickOn(MemoryTrick::Prefetch);
    return on;
}
} // namespace memory_detail

// Starts fetching the cache line at `p` that is about to be read (or
// written): a look-up that must wait for memory then waits for several at
// once. Only a hint; `p` need not point to anything. Reading the frames of a
// project against a pack's sprites (framelo publish, processor time): 1.11 /
// 1.01 without.
inline void prefetchForRead([[maybe_unused]] const void* p) {
#ifdef FRAMELO_HAS_PREFETCH
    if (memory_detail::prefetching())
        __builtin_prefetch(p, 0);
#endif
}
inline void prefetchForWrite([[maybe_unused]] const void* p) {
#ifdef FRAMELO_HAS_PREFETCH
    if (memory_detail::prefetching())
        __builtin_prefetch(p, 1);
#endif
}

// Starts fetching the count of shares of `text`, which a copy is about to
// write. It stands in the string's header, reached through Qt's DataPointer
// (public, but marked internal by Qt): fetching the characters instead, which
// the header only mostly shares a cache line with, gained nothing measurable
// (publish: 1.01 processor time without it), while the header gains up to 1.20
// (bench/README.md).
inline void prefetchShareOf(const QString& text) {
    if (const QArrayData* header = const_cast<QString&>(text).data_ptr().d_ptr())
        prefetchForWrite(header);
}

// Asks the system to back the whole 2 MiB stretches of [data, data + size)
// with large pages, before they are first written: a buffer of many MiB then
// takes a handful of page faults instead of one every 4 KiB, which on some
// machines costs more than filling it. Only advice: where it is not available,
// nothing changes. Buffers smaller than LargePageBytes are left alone.
// Without it (here, and in LargePageMemory): opening the project takes 4.1 times
// the page faults (94,400 against 22,900), publishing it 2.3 times;
// publishing takes 1.06 / 1.21 the processor time, opening 0.90 / 1.13 (the
// picture's decoding dominates it, and the noise with it).
inline constexpr size_t LargePageBytes = size_t(2) << 20;
void preferLargePages(void* data, size_t size);

// A stretch of fresh memory of its own (not from the heap) that asks for large
// pages, given back when it goes. Empty where such memory cannot be had; the
// caller then takes the heap's.
class LargePageMemory {
public:
    explicit LargePageMemory(size_t bytes);
    ~LargePageMemory();
    LargePageMemory(const LargePageMemory&) = delete;
    LargePageMemory& operator=(const LargePageMemory&) = delete;

    explicit operator bool() const { return data_ != nullptr; }
    char* data() const { return data_; }
    size_t size() const { return size_; }

private:
    char* data_ = nullptr;
    size_t size_ = 0;
};

// A block of its own, asking for large pages, that a parser's tree is cut
// from piece by piece from the start; the pieces go back all at once, with
// the block. Empty where such memory cannot be had or pugixml's memory is not
// routed here (see routeXmlMemoryThroughTreeBlocks). framelo publish without
// it: 1.94 times the page faults (37,000 against 19,000), 1.04 / 1.05 the
// processor time.
class TreeBlock {
public:
    explicit TreeBlock(size_t bytes);
    explicit operator bool() const { return bool(memory_); }

private:
    friend void* takeTreePiece(size_t size);
    LargePageMemory memory_;
    size_t used_ = 0;
};

// While it lives, the pieces pugixml takes on this thread come from `block`
// (as long as it has room; then from the heap).
class FillingTreeBlock {
public:
    explicit FillingTreeBlock(TreeBlock* block);
    ~FillingTreeBlock();
    FillingTreeBlock(const FillingTreeBlock&) = delete;
    FillingTreeBlock& operator=(const FillingTreeBlock&) = delete;

private:
    TreeBlock* previous_;
};

// Routes the memory pugixml takes through this unit, so that a large tree
// may come from a TreeBlock: without the call, every tree stays on the heap.
//
// For the whole process, from the call on: every piece any pugixml document
// takes, on any thread and from any library, carries a header of 16 bytes
// and is freed through this unit. So only a program's main() calls it, before
// the first XML is parsed (a piece taken before would be freed through the
// wrong function); the core never does.
void routeXmlMemoryThroughTreeBlocks();

// Hands the free memory in the middle of the heap back to the system, so that
// what a large document took no longer counts against the process. Opening
// the project without it: 1.08 times the peak memory (382 against 353 MiB).
void releaseFreeHeap();

// Makes the heap grow in steps of 32 MiB instead of a page or so at a time:
// loading a large project allocates a million small objects, and every step
// is a system call (brk for the main heap, mprotect for a thread's heap,
// several thousand of each on a 27 MB project). The steps are address space
// only; memory is taken as it is used. framelo publish without it: 7,746
// calls of brk, mprotect, mmap and munmap instead of 408, 1.07 times the page
// faults, 1.01 / 1.08 the processor time.
//
// For the whole process, from the call on: glibc's M_TOP_PAD is set, and
// setting it also fixes the size above which malloc maps a block of its own
// at its start value (128 KiB) instead of raising it as large blocks are
// freed, so blocks of a few hundred KiB freed and taken again keep being
// mapped and unmapped. For that reason only a program's main() calls it, at
// its start; the core never does.
void growHeapInLargeSteps();
