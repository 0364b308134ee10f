/*
 * A table row holding a single text field, created on demand and fitted to the row on each layout
 * pass.
 */
#include "ui/edit/NewFieldNameTableViewCell.h"

#include <algorithm>

#include "platform/uikit/UITextField.h"

namespace kestrin {

NewFieldNameTableViewCell::NewFieldNameTableViewCell(platform::UITableViewCellStyle style,
                                                     std::optional<std::string> reuseIdentifier)
    : platform::UITableViewCell(style, std::move(reuseIdentifier)) {}

const std::shared_ptr<platform::UITextField>& NewFieldNameTableViewCell::textField() {
    if (!textField_) {
        // This frame is only a starting size; layoutSubviews replaces it with one taken from the
        // row.
        textField_ = std::make_shared<platform::UITextField>(platform::CGRectMake(15, 0, 290, 44));
        textField_->setAutocapitalizationType(platform::UITextAutocapitalizationType::Sentences);
        contentView()->addSubview(textField_);
    }
    return textField_;
}

void NewFieldNameTableViewCell::layoutSubviews() {
    platform::UITableViewCell::layoutSubviews();
    const auto bounds = contentView()->bounds();
    // Leaves 15 points on both sides, so a content width of 320 gives a field of 290; a row
    // narrower than 30 gives 0 rather than a negative width. Going through textField() also
    // creates the field if nobody has asked for it yet.
    textField()->setFrame(platform::CGRectMake(15, 0, std::max(0.0, bounds.size.width - 30), bounds.size.height));
}

}  // namespace kestrin
