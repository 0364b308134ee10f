/*
 * Asks glibc to trim the heap; with another C library nothing is released and the answer is false.
 */
#include "platform/foundation/FreedMemory.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

bool FreedMemory::giveBack() {
#if defined(__GLIBC__)
    return malloc_trim(0) == 1;
#else
    return false;
#endif
}

bool FreedMemory::giveBackAfter(size_t items) { return items >= kLargeWork && giveBack(); }

}  // namespace platform
