#pragma once

#include <memory>

#include "platform/uikit/UICollectionReusableView.h"

namespace platform {

// A collection view cell: a content view, and the selected and highlighted
// states its collection view sets.
class UICollectionViewCell : public UICollectionReusableView {
public:
    UICollectionViewCell() : UICollectionReusableView(CGRect{{0, 0}, {50, 50}}) {}
    explicit UICollectionViewCell(const CGRect& frame) : UICollectionReusableView(frame) {}

    std::shared_ptr<UIView> contentView();
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected) { selected_ = selected; }
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
    std::shared_ptr<UIView> backgroundView;
    std::shared_ptr<UIView> selectedBackgroundView;

private:
    std::shared_ptr<UIView> contentView_;
    bool selected_ = false;
    bool highlighted_ = false;
};

}  // namespace platform
