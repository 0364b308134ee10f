#pragma once

#include <cstddef>

namespace platform {

// The processors this process may run on (its affinity), at least 1: pools of
// workers are sized by it, so that a process held to a few cores does not
// start a worker for every core of the machine.
std::size_t processorsOfThisProcess();

}  // namespace platform
