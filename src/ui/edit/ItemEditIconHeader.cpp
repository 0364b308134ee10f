/*
 * Keeps one container view with the icon picture and a tap button stacked in it, and hangs that
 * container on a table or takes it off. The constructor builds the views and wires the tap once;
 * showImage then changes picture, frames and table header together. The table is passed in at each
 * call and is not kept.
 */
#include "ui/edit/ItemEditIconHeader.h"

#include "platform/foundation/NSBundle.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UITableView.h"

namespace kestrin {

ItemEditIconHeader::ItemEditIconHeader(std::function<void()> onTap)
    : view_(std::make_shared<platform::UIView>(platform::CGRectMake(0, 0, 0, 0))),
      iconView_(std::make_shared<platform::UIImageView>(platform::CGRectMake(0, 0, kIconSide, kIconSide))),
      iconButton_(platform::UIButton::buttonWithType(platform::UIButtonType::Custom)),
      onTap_(std::make_shared<std::function<void()>>(std::move(onTap))) {
    iconButton_->setAccessibilityLabel(platform::NSLocalizedString(kAccessibilityLabel));
    std::weak_ptr<std::function<void()>> weak = onTap_;
    // The closure holds the handler only weakly, so it does not keep it alive by itself; a tap
    // that finds the handler gone, or an empty function, does nothing.
    iconButton_->addTarget(onTap_, "iconButtonPressed:", [weak](platform::UIControl&) {
        if (auto tap = weak.lock(); tap && *tap) (*tap)();
    }, platform::UIControlEventTouchUpInside);
    // Centred whatever width the table gives the header; a picture of any
    // size is fitted inside the square, its proportions kept.
    for (const std::shared_ptr<platform::UIView>& square : {std::static_pointer_cast<platform::UIView>(iconView_),
                                                             std::static_pointer_cast<platform::UIView>(iconButton_)}) {
        square->setAutoresizingMask(platform::UIViewAutoresizingFlexibleLeftMargin |
                                    platform::UIViewAutoresizingFlexibleRightMargin);
        // The picture is added first and the button second, so the button lies on top and receives
        // the touches.
        view_->addSubview(square);
    }
    iconView_->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    iconView_->setClipsToBounds(true);
}

void ItemEditIconHeader::showImage(const std::shared_ptr<platform::UIImage>& image, platform::UITableView& table) {
    const double width = table.bounds().size.width;
    shown_ = image != nullptr;
    iconView_->setImage(image);
    if (!shown_) {
        view_->setFrame(platform::CGRectMake(0, 0, width, 0));
        table.setTableHeaderView(nullptr);
        return;
    }
    view_->setFrame(platform::CGRectMake(0, 0, width, kHeight));
    // In a table 320 points wide the square starts at x = (320 - 80) / 2 = 120 and y = (100 - 80)
    // / 2 = 10.
    const auto square = platform::CGRectMake((width - kIconSide) / 2, (kHeight - kIconSide) / 2, kIconSide, kIconSide);
    iconView_->setFrame(square);
    iconButton_->setFrame(square);
    // Set again so that the table takes the header's height.
    table.setTableHeaderView(view_);
}

}  // namespace kestrin
