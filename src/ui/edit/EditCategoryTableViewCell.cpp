/*
 * Shows a caption above a value in a table row. The labels exist from construction but join the
 * content view on first use, through a getter or the first layout, whichever comes first.
 */
#include "ui/edit/EditCategoryTableViewCell.h"

#include <algorithm>

#include "platform/uikit/UILabel.h"

namespace kestrin {

EditCategoryTableViewCell::EditCategoryTableViewCell(platform::UITableViewCellStyle style,
                                                     std::optional<std::string> reuseIdentifier)
    : platform::UITableViewCell(style, std::move(reuseIdentifier)) {
    fieldTitle_ = std::make_shared<platform::UILabel>();
    categoryNameLabel_ = std::make_shared<platform::UILabel>();
}

void EditCategoryTableViewCell::installSubviews() {
    if (subviewsInstalled_) return;
    // Set before the views are added, so a call that comes back here meanwhile adds nothing twice.
    subviewsInstalled_ = true;
    contentView()->addSubview(fieldTitle_);
    contentView()->addSubview(categoryNameLabel_);
}

void EditCategoryTableViewCell::layoutSubviews() {
    installSubviews();
    platform::UITableViewCell::layoutSubviews();
    // Leaves 15 points on each side; a narrower view gives 0, not a negative width.
    const double width = std::max(0.0, contentView()->bounds().size.width - 30);
    fieldTitle_->setFrame(platform::CGRectMake(15, 6, width, 18));
    categoryNameLabel_->setFrame(platform::CGRectMake(15, 26, width, 28));
}

}  // namespace kestrin
