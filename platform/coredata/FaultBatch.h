#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// The keys of faults fetched together: the first of them to be touched fills
// them all in one query.
struct FaultBatch {
    std::vector<int64_t> keys;
    bool filled = false;
};

}  // namespace platform
