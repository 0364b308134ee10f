#pragma once

#include <optional>
#include <string_view>

#include "platform/foundation/Value.h"

namespace platform {

// Reads an XML property list written in the form XMLPropertyListWriter gives
// (its header and footer, tab and newline layout, the five entities, Base64
// in lines, plain decimal integers and reals, whole-second UTC dates) straight
// into values, without the library's node tree. Anything else it does not
// judge: it answers nullopt and the caller reads the bytes with the library,
// so every document, accepted or refused, reads exactly as the library reads
// it (PropertyList::read is built that way). Holds no state.
class XMLPropertyListReader {
public:
    // The value of `text`, or nullopt when `text` is not in the writer's form,
    // holds a text no value may carry, nests deeper than `maxDepth` (the root
    // is at depth 0) or is anything this reader leaves to the library.
    static std::optional<Value> read(std::string_view text, int maxDepth);
};

}  // namespace platform
