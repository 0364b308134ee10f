/*
 * Cuts the clock reading to whole seconds through a 64-bit integer, so 1700000000.9 becomes
 * 1700000000.0.
 */
#include "store/NSDate+file_Representation.h"

#include <cmath>
#include <cstdint>

namespace kestrin::file_Representation {

platform::Date timeStamp() {
    const double now = platform::Date::now().timeIntervalSince1970();
    return platform::Date::fromTimeIntervalSince1970(static_cast<double>(static_cast<int64_t>(std::trunc(now))));
}

}  // namespace kestrin::file_Representation
