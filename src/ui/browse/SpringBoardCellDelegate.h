#pragma once

namespace kestrin {

class SpringBoardCell;

// Told when a picture of a springboard row is tapped.
class SpringBoardCellDelegate {
public:
    virtual ~SpringBoardCellDelegate() = default;
    virtual void SpringBoardCellWasSelected(SpringBoardCell& cell) = 0;
};

}  // namespace kestrin
