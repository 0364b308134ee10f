#pragma once

#include <memory>

#include "ZMExtensions/ZMCellProtocol.h"
#include "platform/uikit/UICollectionViewCell.h"

namespace zm {

class ZMRowObject;

// The collection twin of the row-driven table cell: labels, image and
// progress filled from a row, an optional pop-in animation that the parent
// controller asks for, and the adjustable image container. Main thread only.
class ZMCollectionViewCell : public platform::UICollectionViewCell, public ZMCellProtocol {
public:
    ZMCollectionViewCell() = default;
    explicit ZMCollectionViewCell(const platform::CGRect& frame) : UICollectionViewCell(frame) {}

    // After the outlets are connected: makes the adjustable cell manager, with
    // this cell as its delegate. Cells made in code have none.
    void awakeFromNib() override;
    std::shared_ptr<platform::UIView> adjustableImageView() override;
    // Hands the position to the adjustable cell manager, when there is one.
    virtual void didScrollToPosition(double position);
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

    std::shared_ptr<platform::UILabel> zmTitleLabel() const override { return titleLabel_; }
    void setZmTitleLabel(std::shared_ptr<platform::UILabel> label) override { titleLabel_ = std::move(label); }
    std::shared_ptr<platform::UILabel> zmSubTitleLabel() const override { return subTitleLabel_; }
    void setZmSubTitleLabel(std::shared_ptr<platform::UILabel> label) override { subTitleLabel_ = std::move(label); }
    std::shared_ptr<platform::UIImageView> zmImageView() const override { return imageView_; }
    void setZmImageView(std::shared_ptr<platform::UIImageView> view) override { imageView_ = std::move(view); }
    std::shared_ptr<platform::UIProgressView> zmProgressIndicator() const override { return progress_; }
    void setZmProgressIndicator(std::shared_ptr<platform::UIProgressView> progress) override {
        progress_ = std::move(progress);
    }
    std::shared_ptr<platform::UIViewController> parentController() const override { return parent_.lock(); }
    void setParentController(const std::shared_ptr<platform::UIViewController>& controller) override {
        parent_ = controller;
    }
    std::shared_ptr<platform::UIView> adjustableContainer() const override { return container_; }
    void setAdjustableContainer(std::shared_ptr<platform::UIView> container) override {
        container_ = std::move(container);
    }
    std::shared_ptr<ZMAdjustableCellManager> adjustableCellMgr() const override { return manager_; }
    void setAdjustableCellMgr(std::shared_ptr<ZMAdjustableCellManager> manager) override {
        manager_ = std::move(manager);
    }
    // The row of the last set-up.
    std::shared_ptr<ZMRowObject> currentAssociatedRow() const { return currentRow_; }
    void setCurrentAssociatedRow(std::shared_ptr<ZMRowObject> row) { currentRow_ = std::move(row); }
    // When true, set-up never animates (the parent is not even asked).
    bool mustNeverAnimate = false;

private:
    std::shared_ptr<platform::UILabel> titleLabel_;
    std::shared_ptr<platform::UILabel> subTitleLabel_;
    std::shared_ptr<platform::UIImageView> imageView_;
    std::shared_ptr<platform::UIProgressView> progress_;
    std::shared_ptr<platform::UIView> container_;
    std::shared_ptr<ZMRowObject> currentRow_;
    std::weak_ptr<platform::UIViewController> parent_;
    std::shared_ptr<ZMAdjustableCellManager> manager_;
};

}  // namespace zm
