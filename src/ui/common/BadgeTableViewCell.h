#pragma once

#include "platform/uikit/UITableViewCell.h"

namespace kestrin {

// The table cell that shows a count badge; it keeps the look its layout
// gave it when it wakes (nothing is reset).
class BadgeTableViewCell : public platform::UITableViewCell {
public:
    using platform::UITableViewCell::UITableViewCell;
    void awakeFromNib() override {}
};

}  // namespace kestrin
