#pragma once

#include <compare>
#include <string>

namespace platform {

// A position in a sectioned list: a section and a row (tables) or item
// (collections). Compared section first, then row, as the platform orders them.
struct NSIndexPath {
    long section = 0;
    long row = 0;

    static NSIndexPath indexPathForRow(long row, long section) { return {section, row}; }
    static NSIndexPath indexPathForItem(long item, long section) { return {section, item}; }
    long item() const { return row; }

    auto operator<=>(const NSIndexPath&) const = default;
    std::string description() const {
        return "{" + std::to_string(section) + ", " + std::to_string(row) + "}";
    }
};

}  // namespace platform
