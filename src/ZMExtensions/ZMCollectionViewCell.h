#pragma once

#include <memory>

#include "ZMExtensions/ZMCellOutlets.h"
#include "platform/uikit/UICollectionViewCell.h"

namespace zm {

class ZMRowObject;

// The collection twin of the row-driven table cell: labels, image and
// progress filled from a row, an optional pop-in animation that the parent
// controller asks for, and the adjustable image container. Main thread only.
class ZMCollectionViewCell : public platform::UICollectionViewCell, public ZMCellOutlets {
public:
    ZMCollectionViewCell() = default;
    explicit ZMCollectionViewCell(const platform::CGRect& frame) : UICollectionViewCell(frame) {}

    // After the outlets are connected: makes the adjustable cell manager, with
    // this cell as its delegate. Cells made in code have none.
    void awakeFromNib() override;
    // Remembers the row and the controller (weakly), fills texts and image
    // (absent values clear them) and the progress (only when the row has one),
    // then pops in when mustNeverAnimate is false and the controller is alive,
    // adopts ZMCollectionViewCellProtocol and answers true.
    virtual void setup(const std::shared_ptr<ZMRowObject>& row,
                       const std::shared_ptr<platform::UIViewController>& controller);
    // Grows the cell from a hundredth of its size to full size over a random
    // 0.2 to 0.5 s.
    virtual void animateCell();
    // Hooks for subclasses; they do nothing here.
    virtual void cellDidSelect() {}
    virtual void cellDidDisappear() {}
    virtual void cellWillDisplay() {}

    // The row of the last set-up.
    std::shared_ptr<ZMRowObject> currentAssociatedRow() const { return currentRow_; }
    void setCurrentAssociatedRow(std::shared_ptr<ZMRowObject> row) { currentRow_ = std::move(row); }
    // When true, set-up never animates (the parent is not even asked).
    bool mustNeverAnimate = false;

private:
    std::shared_ptr<ZMRowObject> currentRow_;
};

}  // namespace zm
