#include "platform/foundation/ProcessHeap.h"

#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace platform {

bool ProcessHeap::prepareForLargeWork() {
#if defined(__GLIBC__)
    if (mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargestFromHeap)) != 1 ||
        mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptFree)) != 1 ||
        mallopt(M_TOP_PAD, static_cast<int>(kGrowth)) != 1)
        return false;
    // One block past the heap's free top grows the heap by kGrowth at once;
    // the block is freed and its room stays at the top for what comes next.
    const auto before = reinterpret_cast<uintptr_t>(sbrk(0));
    void* volatile block = std::malloc(kHugePage);
    const auto after = reinterpret_cast<uintptr_t>(sbrk(0));
    std::free(block);
    const uintptr_t from = (before + kHugePage - 1) & ~(kHugePage - 1);
    if (!block || after <= from) return false;
    return madvise(reinterpret_cast<void*>(from), after - from, MADV_HUGEPAGE) == 0;
#else
    return false;
#endif
}

}  // namespace platform
