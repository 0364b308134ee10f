/*
 * Creates the caption and text view of a long-text row, adds them to the content view when they
 * are first needed, and gives the text view the height left under the caption.
 */
#include "ui/edit/EditNoteTableViewCell.h"

#include <algorithm>

#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITextView.h"

namespace kestrin {

EditNoteTableViewCell::EditNoteTableViewCell(platform::UITableViewCellStyle style,
                                             std::optional<std::string> reuseIdentifier)
    : platform::UITableViewCell(style, std::move(reuseIdentifier)) {
    titleLabel_ = std::make_shared<platform::UILabel>();
    fieldValue_ = std::make_shared<platform::UITextView>();
}

void EditNoteTableViewCell::installSubviews() {
    if (subviewsInstalled_) return;
    subviewsInstalled_ = true;
    contentView()->addSubview(titleLabel_);
    contentView()->addSubview(fieldValue_);
}

void EditNoteTableViewCell::layoutSubviews() {
    installSubviews();
    platform::UITableViewCell::layoutSubviews();
    const auto size = contentView()->bounds().size;
    // A content view of 320 by 100 gives both views a width of 290 and the text view a height of
    // 72; the lower bound of 0 keeps a tiny cell from producing negative sizes.
    const double width = std::max(0.0, size.width - 30);
    titleLabel_->setFrame(platform::CGRectMake(15, 6, width, 18));
    fieldValue_->setFrame(platform::CGRectMake(15, 26, width, std::max(0.0, size.height - 28)));
}

}  // namespace kestrin
