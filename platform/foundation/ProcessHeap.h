#pragma once

#include <cstddef>

namespace platform {

// The heap of a process that works on a whole vault at a time: opening a
// vault of many items, saving and exporting them touch tens of MiB of heap,
// and a first touch of each 4 KiB page costs a fault (several µs on a virtual
// machine). Set once, first thing in main, before other threads start:
// blocks below kLargestFromHeap come from the heap, freed memory stays for
// reuse until kKeptFree of it lies at the top (FreedMemory still gives it
// back on purpose), and the heap grows by kGrowth at a time in a range the
// kernel is asked to back with huge pages where it grants them. Without the
// C library's allocator (a sanitizer's, say) nothing changes.
class ProcessHeap {
public:
    // Answers whether the heap was grown into a huge-page range.
    static bool prepareForLargeWork();

    static constexpr size_t kLargestFromHeap = size_t{32} << 20;
    static constexpr size_t kKeptFree = size_t{128} << 20;
    static constexpr size_t kGrowth = size_t{64} << 20;
    static constexpr size_t kHugePage = size_t{2} << 20;
};

}  // namespace platform
