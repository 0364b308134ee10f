#pragma once

#include <memory>
#include <optional>

#include "platform/foundation/NSIndexPath.h"
#include "platform/graphics/UIColor.h"
#include "platform/uikit/UICollectionViewCell.h"

namespace platform {
class CAGradientLayer;
class UIButton;
class UIImageView;
class UILabel;
}  // namespace platform

namespace kestrin {

// What a section header tells the screen that shows it: nothing yet.
class ItemsSectionHeaderViewDelegate {
public:
    virtual ~ItemsSectionHeaderViewDelegate() = default;
};

// A section header cell of the item grids: a title, an item count, an add
// button and an icon over a gradient from its colour to black. A tap on it
// does nothing. Made by `make`, which adds its parts and the tap recognizer.
// Main thread.
class ItemsSectionHeaderView : public platform::UICollectionViewCell {
public:
    static std::shared_ptr<ItemsSectionHeaderView> make(const platform::CGRect& frame);
    explicit ItemsSectionHeaderView(const platform::CGRect& frame) : platform::UICollectionViewCell(frame) {}

    // Stores the colour and replaces the gradient (the colour to black at
    // 30 %), laid under the header's content.
    void setBackgroundColor(std::optional<platform::UIColor> color) override;
    const std::shared_ptr<platform::CAGradientLayer>& gradient() const { return gradient_; }
    void tapPressed() {}

    std::shared_ptr<platform::UIView> border;
    std::shared_ptr<platform::UILabel> titleLabel;
    std::shared_ptr<platform::UILabel> itemNumberLabel;
    std::shared_ptr<platform::UIButton> addItemButton;
    std::shared_ptr<platform::UIImageView> iconView;
    platform::NSIndexPath indexPath;
    std::weak_ptr<ItemsSectionHeaderViewDelegate> delegate;

private:
    std::shared_ptr<platform::CAGradientLayer> gradient_;
};

}  // namespace kestrin
