/* The floor of a process start: a C program that starts, sets its heap as the
 * app does, and ends. */
#include "floor_heap.h"

int main(void) {
    floorHeapPrepare();
    return 0;
}
