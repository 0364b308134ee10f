#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace platform {

// The XML elements of reals and dates exactly as the property-list library
// writes them, without building and serialising a library node per value
// (which costs a whole document each). Holds no state.
class PropertyListScalarText {
public:
    // A date as the library keeps it: whole seconds since 2001 (floored,
    // clamped to 32 bits) and the microseconds above them.
    struct DateParts {
        int32_t seconds = 0;
        int32_t micros = 0;
    };
    static DateParts dateParts(const Date& date);

    // "<real>...</real>" or "<date>...</date>" for a real or a date; nullopt
    // for any other value and for reals that are not finite, which are left
    // to the library.
    static std::optional<std::string> element(const Value& value);
};

}  // namespace platform
