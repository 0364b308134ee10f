/*
 * Builds the content view and the two labels on first request, so a header that shows no text
 * never pays for them, and later calls return the same objects.
 */
#include "platform/uikit/UITableViewHeaderFooterView.h"

#include "platform/uikit/UILabel.h"

namespace platform {

std::shared_ptr<UIView> UITableViewHeaderFooterView::contentView() {
    if (!contentView_) {
        contentView_ = std::make_shared<UIView>(bounds());
        contentView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        addSubview(contentView_);
    }
    return contentView_;
}

std::shared_ptr<UILabel> UITableViewHeaderFooterView::textLabel() {
    if (!textLabel_) {
        // Leaves 15 points free on both sides: in bounds 320 wide the label starts at 15 and is
        // 290 wide.
        textLabel_ = std::make_shared<UILabel>(CGRect{{15, 0}, {bounds().size.width - 30, bounds().size.height}});
        textLabel_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        // Going through the accessor creates the content view if the label is asked for first.
        contentView()->addSubview(textLabel_);
    }
    return textLabel_;
}

std::shared_ptr<UILabel> UITableViewHeaderFooterView::detailTextLabel() {
    if (!detailTextLabel_) {
        detailTextLabel_ = std::make_shared<UILabel>();
        contentView()->addSubview(detailTextLabel_);
    }
    return detailTextLabel_;
}

}  // namespace platform
