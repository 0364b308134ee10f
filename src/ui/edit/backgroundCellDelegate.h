#pragma once

#include <cstdint>

namespace kestrin {

class backgroundCell;

// Told by a background row when one of its two slots is tapped.
class backgroundCellDelegate {
public:
    virtual ~backgroundCellDelegate() = default;
    // `order` is the background's index in its section.
    virtual void backgroundCellSelectedItemInSectionForRowOrder(backgroundCell& cell, int64_t section,
                                                                int64_t order) = 0;
};

}  // namespace kestrin
