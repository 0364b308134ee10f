#pragma once

#include <memory>

#include "ZMExtensions/ZMCellProtocol.h"

namespace zm {

class ZMRowObject;

// The outlets both row-driven cells (table and collection) keep: the labels,
// image and progress a row fills, the controller that last set the cell up
// (held weakly), and the adjustable image container with its manager. Main
// thread only.
class ZMCellOutlets : public ZMCellProtocol {
public:
    // The adjustable container.
    std::shared_ptr<platform::UIView> adjustableImageView() override { return container_; }
    // Hands the position to the adjustable cell manager, when there is one.
    virtual void didScrollToPosition(double position);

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

protected:
    // Makes the adjustable cell manager with the cell as its delegate; a cell
    // not held by a shared pointer (null) gets none.
    void makeAdjustableCellManager(const std::shared_ptr<ZMAdjustableCellManagerProtocol>& cell);
    // Texts and image from the row (absent values clear them), and its
    // progress only when it has one.
    void fillOutlets(const ZMRowObject& row);

private:
    std::shared_ptr<platform::UILabel> titleLabel_;
    std::shared_ptr<platform::UILabel> subTitleLabel_;
    std::shared_ptr<platform::UIImageView> imageView_;
    std::shared_ptr<platform::UIProgressView> progress_;
    std::weak_ptr<platform::UIViewController> parent_;
    std::shared_ptr<platform::UIView> container_;
    std::shared_ptr<ZMAdjustableCellManager> manager_;
};

}  // namespace zm
