/*
 * Makes a cell that cannot be selected and holds one centred label, which wraps over as many lines
 * as it needs. The label is created at once with no size and gets its place at layout.
 */
#include "shell/PrepareHeaderTableViewCell.h"

#include "platform/uikit/UILabel.h"

namespace kestrin {

PrepareHeaderTableViewCell::PrepareHeaderTableViewCell(std::optional<std::string> reuseIdentifier)
    : platform::UITableViewCell(platform::UITableViewCellStyle::Default, std::move(reuseIdentifier)) {
    setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    selectLabel_ = std::make_shared<platform::UILabel>(platform::CGRectZero);
    selectLabel_->setText(std::string("Choose how you will open Kestrin. You can change it later in the settings."));
    selectLabel_->setNumberOfLines(0);
    selectLabel_->setTextAlignment(platform::NSTextAlignment::Center);
}

void PrepareHeaderTableViewCell::layoutSubviews() {
    platform::UITableViewCell::layoutSubviews();
    // Added here: the cell cannot reach its content view while it is being made.
    if (!selectLabel_->superview()) contentView()->addSubview(selectLabel_);
    const platform::CGRect bounds = contentView()->bounds();
    // Leaves 16 points at each side and 8 above and below: a content view of 320 by 150 gives a
    // label of 288 by 134.
    selectLabel_->setFrame(platform::CGRectMake(16, 8, bounds.size.width - 32, bounds.size.height - 16));
}

}  // namespace kestrin
