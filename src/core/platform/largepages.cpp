/*
 * Memory tuning: environment variables turn single tricks off, buffers get large-page hints,
 * LargePageMemory is an mmap-backed region, glibc's heap can be padded or trimmed, and pugixml's
 * allocations can be routed through per-thread blocks. routeXmlMemoryThroughTreeBlocks must run
 * before a TreeBlock is built for that block to get memory. A FillingTreeBlock then makes a block
 * the source for takeTreePiece on its thread, which falls back to malloc when there is no block or
 * it is full. Each piece carries a header word that tells releaseTreePiece whether to free it.
 */
#include "platform/largepages.h"

#include <pugixml.hpp>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>

#if !defined(FRAMELO_PORTABLE_MEMORY) && defined(__GLIBC__)
#include <malloc.h>
// Defined only under glibc, and only when portable memory is not asked for.
#define FRAMELO_HAS_GLIBC_MALLOC 1
#endif

#if !defined(FRAMELO_PORTABLE_MEMORY) && defined(__linux__)
#include <sys/mman.h>
#if defined(MADV_HUGEPAGE)
#define FRAMELO_HAS_LARGE_PAGES 1
#endif
#endif

bool memoryTrickOn(MemoryTrick trick) {
    // Read once, on the first call, so later changes to the environment are ignored. Bit i is set
    // when names[i] holds a non-empty value that does not start with '0': "0" leaves a trick on,
    // while "1" or "yes" turns it off.
    static const unsigned off = [] {
        const char* const names[] = {"FRAMELO_NO_PREFETCH", "FRAMELO_NO_LARGE_PAGES",
                                     "FRAMELO_NO_HEAP_STEPS", "FRAMELO_NO_TRIM_HEAP",
                                     "FRAMELO_NO_TREE_BLOCK"};
        unsigned bits = 0;
        for (unsigned i = 0; i < std::size(names); ++i) {
            const char* value = std::getenv(names[i]);
            if (value && *value && *value != '0')
                bits |= 1u << i;
        }
        return bits;
    }();
    return !(off & (1u << unsigned(trick)));
}

// Only whole aligned large pages inside the range are advised: the start is rounded up and the end
// rounded down, so a range spanning no full aligned page gets no advice. A failure of madvise is
// ignored.
void preferLargePages([[maybe_unused]] void* data, [[maybe_unused]] size_t size) {
#ifdef FRAMELO_HAS_LARGE_PAGES
    if (!memoryTrickOn(MemoryTrick::LargePages))
        return;
    const auto begin = reinterpret_cast<uintptr_t>(data);
    // The mask rounds correctly only when LargePageBytes is a power of two.
    const uintptr_t first = (begin + LargePageBytes - 1) & ~uintptr_t(LargePageBytes - 1);
    const uintptr_t last = (begin + size) & ~uintptr_t(LargePageBytes - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

// Without support, or when mmap fails, the object holds no memory and nothing is thrown.
LargePageMemory::LargePageMemory([[maybe_unused]] size_t bytes) {
#ifdef FRAMELO_HAS_LARGE_PAGES
    if (bytes == 0)
        return;
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return;
    preferLargePages(memory, bytes);
    data_ = static_cast<char*>(memory);
    size_ = bytes;
#endif
}

LargePageMemory::~LargePageMemory() {
#ifdef FRAMELO_HAS_LARGE_PAGES
    if (data_)
        munmap(data_, size_);
#endif
}

namespace {

// Set once by routeXmlMemoryThroughTreeBlocks with release ordering, and read with acquire
// ordering when a TreeBlock is built.
std::atomic<bool> xmlMemoryRouted{false};
// Per thread, so each thread fills only its own block; null sends every piece to malloc.
thread_local TreeBlock* fillingBlock = nullptr;

// Each piece starts with a word that says where it came from.
constexpr size_t pieceHeader = 16; // keeps the heap's alignment
constexpr uintptr_t fromHeap = 0;
constexpr uintptr_t fromBlock = 1;

// A block's pieces are never freed one by one.
void releaseTreePiece(void* memory) {
    char* piece = static_cast<char*>(memory) - pieceHeader;
    uintptr_t origin = fromHeap;
    std::memcpy(&origin, piece, sizeof origin);
    // A block's pieces go with the block.
    if (origin == fromHeap)
        std::free(piece);
}

} // namespace

void* takeTreePiece(size_t size) {
    // Rejects sizes large enough to overflow the rounding below.
    if (size > SIZE_MAX / 2)
        return nullptr;
    // The size plus header is rounded up to a multiple of 16: size 20 gives 36, which becomes 48.
    // A heap piece instead takes exactly size plus 16.
    const size_t whole = (size + pieceHeader + 15) & ~size_t(15);
    TreeBlock* block = fillingBlock;
    char* piece = nullptr;
    uintptr_t origin = fromHeap;
    // A block without room for the whole piece sends this piece, and only this piece, to malloc.
    if (block && block->memory_.size() - block->used_ >= whole) {
        piece = block->memory_.data() + block->used_;
        block->used_ += whole;
        origin = fromBlock;
    } else {
        piece = static_cast<char*>(std::malloc(size + pieceHeader));
        if (!piece)
            return nullptr;
    }
    // Copied with memcpy rather than stored through a cast, which avoids any assumption about
    // alignment or aliasing.
    std::memcpy(piece, &origin, sizeof origin);
    return piece + pieceHeader;
}

// Gets zero bytes unless routing has already happened and the trick is on, so a block built before
// routing stays empty for its whole life.
TreeBlock::TreeBlock(size_t bytes)
    : memory_(xmlMemoryRouted.load(std::memory_order_acquire) &&
                      memoryTrickOn(MemoryTrick::TreeBlock)
                  ? bytes
                  : 0) {}

// A null or empty block leaves the thread on malloc. The previous block is kept and restored on
// destruction, so these objects nest.
FillingTreeBlock::FillingTreeBlock(TreeBlock* block) : previous_(fillingBlock) {
    fillingBlock = block && *block ? block : nullptr;
}

FillingTreeBlock::~FillingTreeBlock() {
    fillingBlock = previous_;
}

// call_once makes the routing happen once, even when several threads call at the same time.
void routeXmlMemoryThroughTreeBlocks() {
    static std::once_flag routed;
    std::call_once(routed, [] {
        pugi::set_memory_management_functions(takeTreePiece, releaseTreePiece);
        xmlMemoryRouted.store(true, std::memory_order_release);
    });
}

// Returns free heap memory to the system; this does nothing without glibc or when the trick is
// off.
void releaseFreeHeap() {
#ifdef FRAMELO_HAS_GLIBC_MALLOC
    if (memoryTrickOn(MemoryTrick::TrimHeap))
        malloc_trim(0);
#endif
}

void growHeapInLargeSteps() {
#ifdef FRAMELO_HAS_GLIBC_MALLOC
    // A thread's heap takes its padding when it is made, within the 64 MiB
    // a thread heap spans: half of that leaves room for the request itself.
    if (memoryTrickOn(MemoryTrick::HeapSteps))
        mallopt(M_TOP_PAD, 32 << 20);
#endif
}
