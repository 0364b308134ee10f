#pragma once

namespace zm {

// Adopted by a controller whose collection cells are to pop in when set up.
class ZMCollectionViewCellProtocol {
public:
    virtual ~ZMCollectionViewCellProtocol() = default;
    // True when cells set up from this controller run their pop-in animation.
    virtual bool shouldAnimateCells() = 0;
};

}  // namespace zm
