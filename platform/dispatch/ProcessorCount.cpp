/*
 * Counts the processors in the calling thread's affinity mask, or failing that the hardware
 * threads, where an unknown 0 becomes 1.
 */
#include "platform/dispatch/ProcessorCount.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace platform {

std::size_t processorsOfThisProcess() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return std::size_t(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace platform
