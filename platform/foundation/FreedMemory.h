#pragma once

#include <cstddef>

namespace platform {

// Memory the process has freed, given back to the system: after a large
// piece of work whose objects are gone, the heap's free pages are released
// instead of staying resident until the next allocation reuses them.
class FreedMemory {
public:
    // Releases the heap's free pages (where the C library allows it);
    // answers whether any memory was given back.
    static bool giveBack();
    // giveBack() after work over at least kLargeWork items; none below.
    static bool giveBackAfter(size_t items);

    static constexpr size_t kLargeWork = 2000;
};

}  // namespace platform
