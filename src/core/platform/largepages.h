#pragma once

#include <cstddef>

// Asks the system to back the whole 2 MiB stretches of [data, data + size)
// with large pages, before they are first written: a buffer of many MiB then
// takes a handful of page faults instead of one every 4 KiB, which on some
// machines costs more than filling it. Only advice: where it is not available,
// nothing changes. Buffers smaller than LargePageBytes are left alone.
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

// Makes the heap grow in steps of 32 MiB instead of a page or so at a time:
// loading a large project allocates a million small objects, and every step
// is a system call (brk for the main heap, mprotect for a thread's heap,
// several thousand of each on a 27 MB project). The steps are address space
// only; memory is taken as it is used. Called once at program start.
void growHeapInLargeSteps();
