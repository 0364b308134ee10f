#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/coredata/NSPredicate.h"
#include "platform/coredata/PredicateNode.h"
#include "platform/foundation/Error.h"

namespace platform {

// Turns a predicate format and its arguments into a tree. Bad input (syntax,
// argument count or kind, nesting deeper than kMaxDepth) is an error, never a
// crash.
class PredicateParser {
public:
    static constexpr int kMaxDepth = 256;

    static std::optional<PredicateNode> parse(std::string_view format,
                                              const std::vector<NSPredicateArgument>& arguments, Error* error);

    // True for "NAME" or "REL.NAME": identifiers joined by single dots.
    static bool isKeyPath(std::string_view text);
};

}  // namespace platform
