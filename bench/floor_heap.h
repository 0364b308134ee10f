/* The heap of a floor program, set as the app sets its own first thing in
 * main (platform/foundation/ProcessHeap): blocks below 32 MiB from the heap,
 * up to 128 MiB of freed memory kept for reuse, the heap grown by 64 MiB at a
 * time in a range the kernel is asked to back with huge pages. A floor is
 * measured with the same allocator settings as the program beside it. */
#ifndef KESTRIN_FLOOR_HEAP_H
#define KESTRIN_FLOOR_HEAP_H

#include <malloc.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

static void floorHeapPrepare(void) {
    const uintptr_t huge = (uintptr_t)2 << 20;
    if (mallopt(M_MMAP_THRESHOLD, 32 << 20) != 1 || mallopt(M_TRIM_THRESHOLD, 128 << 20) != 1 ||
        mallopt(M_TOP_PAD, 64 << 20) != 1)
        return;
    const uintptr_t before = (uintptr_t)sbrk(0);
    void* volatile block = malloc(huge);
    const uintptr_t after = (uintptr_t)sbrk(0);
    free(block);
    const uintptr_t from = (before + huge - 1) & ~(huge - 1);
    if (block && after > from) madvise((void*)from, after - from, MADV_HUGEPAGE);
}

#endif
