/*
 * Builds a section header from five subviews placed at fixed distances from its edges, and swaps
 * its gradient layer whenever the background colour is set. The constructor alone leaves the parts
 * null, so a header has to come from `make`.
 */
#include "ui/browse/ItemsSectionHeaderView.h"

#include "platform/uikit/CAGradientLayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITapGestureRecognizer.h"
#include "ui/common/CAGradientLayer+Utils.h"

namespace kestrin {

std::shared_ptr<ItemsSectionHeaderView> ItemsSectionHeaderView::make(const platform::CGRect& frame) {
    auto view = std::make_shared<ItemsSectionHeaderView>(frame);
    // The frames follow from this size: at 320 by 44 the title spans x 40 to 240 and the count 240
    // to 280, while the button starts at x 284, 8 points down.
    const double h = frame.size.height;
    const double w = frame.size.width;
    view->border = std::make_shared<platform::UIView>(platform::CGRect{{0, h - 1}, {w, 1}});
    view->iconView = std::make_shared<platform::UIImageView>(platform::CGRect{{8, (h - 24) / 2}, {24, 24}});
    view->titleLabel = std::make_shared<platform::UILabel>(platform::CGRect{{40, 0}, {w - 120, h}});
    view->itemNumberLabel = std::make_shared<platform::UILabel>(platform::CGRect{{w - 80, 0}, {40, h}});
    view->addItemButton = platform::UIButton::buttonWithType(platform::UIButtonType::ContactAdd);
    view->addItemButton->setFrame({{w - 36, (h - 28) / 2}, {28, 28}});
    for (const std::shared_ptr<platform::UIView>& part :
         {view->border, std::shared_ptr<platform::UIView>(view->iconView), std::shared_ptr<platform::UIView>(view->titleLabel),
          std::shared_ptr<platform::UIView>(view->itemNumberLabel), std::shared_ptr<platform::UIView>(view->addItemButton)}) {
        view->contentView()->addSubview(part);
    }
    auto tap = std::make_shared<platform::UITapGestureRecognizer>();
    // The view owns the recognizer, so a strong pointer in its block would keep the view alive for
    // good.
    std::weak_ptr<ItemsSectionHeaderView> weak = view;
    tap->addTarget(weak, [weak](platform::UIGestureRecognizer&) {
        if (auto self = weak.lock()) self->tapPressed();
    });
    view->addGestureRecognizer(tap);
    return view;
}

void ItemsSectionHeaderView::setBackgroundColor(std::optional<platform::UIColor> color) {
    platform::UICollectionViewCell::setBackgroundColor(color);
    // Without this a second colour would leave the first gradient in the layer.
    if (gradient_) gradient_->removeFromSuperlayer();
    gradient_ = Utils::gradientFromColorToBlack(color.value_or(platform::UIColor::clearColor()));
    gradient_->frame = bounds();
    layer()->addSublayer(gradient_);
}

}  // namespace kestrin
