#pragma once

namespace kestrin {

class SpringBoardTableViewCell;

// Told which picture of a springboard row was tapped (its index within the row).
class SpringBoardTableViewCellSelectionDelegate {
public:
    virtual ~SpringBoardTableViewCellSelectionDelegate() = default;
    virtual void SpringBoardTableViewCellSelectedCellAtIndex(SpringBoardTableViewCell& row, long index) = 0;
};

}  // namespace kestrin
