#include "ui/edit/ItemEditIconHeader.h"

#include "platform/foundation/NSBundle.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UITableView.h"

namespace kestrin {

ItemEditIconHeader::ItemEditIconHeader(std::function<void()> onTap)
    : view_(std::make_shared<platform::UIView>(platform::CGRectMake(0, 0, 0, 0))),
      iconButton_(platform::UIButton::buttonWithType(platform::UIButtonType::Custom)),
      onTap_(std::make_shared<std::function<void()>>(std::move(onTap))) {
    iconButton_->setAccessibilityLabel(platform::NSLocalizedString(kAccessibilityLabel));
    std::weak_ptr<std::function<void()>> weak = onTap_;
    iconButton_->addTarget(onTap_, "iconButtonPressed:", [weak](platform::UIControl&) {
        if (auto tap = weak.lock(); tap && *tap) (*tap)();
    }, platform::UIControlEventTouchUpInside);
    // Centred whatever width the table gives the header.
    iconButton_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleLeftMargin |
                                     platform::UIViewAutoresizingFlexibleRightMargin);
    if (auto imageView = iconButton_->imageView()) imageView->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    view_->addSubview(iconButton_);
}

void ItemEditIconHeader::showImage(const std::shared_ptr<platform::UIImage>& image, platform::UITableView& table) {
    const double width = table.bounds().size.width;
    shown_ = image != nullptr;
    iconButton_->setImage(image, platform::UIControlStateNormal);
    if (!shown_) {
        view_->setFrame(platform::CGRectMake(0, 0, width, 0));
        table.setTableHeaderView(nullptr);
        return;
    }
    view_->setFrame(platform::CGRectMake(0, 0, width, kHeight));
    iconButton_->setFrame(
        platform::CGRectMake((width - kIconSide) / 2, (kHeight - kIconSide) / 2, kIconSide, kIconSide));
    // Set again so that the table takes the header's height.
    table.setTableHeaderView(view_);
}

}  // namespace kestrin
