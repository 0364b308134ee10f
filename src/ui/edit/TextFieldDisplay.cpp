/*
 * Shows one field definition as a table cell with the name in bold, the type in grey below it and
 * the order number at the right. Texts are copied when the field is set, so a later change to the
 * field needs another call to show up.
 */
#include "ui/edit/TextFieldDisplay.h"

#include "store/ITEM_FIELD.h"

namespace kestrin {

// Cells are to be made here: the constructor creates and styles the labels, but only this puts
// them into the content view.
std::shared_ptr<TextFieldDisplay> TextFieldDisplay::create() {
    auto cell = std::make_shared<TextFieldDisplay>();
    auto content = cell->contentView();
    content->addSubview(cell->label_);
    content->addSubview(cell->content_);
    content->addSubview(cell->order_);
    return cell;
}

TextFieldDisplay::TextFieldDisplay()
    : platform::UITableViewCell(platform::UITableViewCellStyle::Default, std::string(kReuseIdentifier)),
      label_(std::make_shared<platform::UILabel>()),
      content_(std::make_shared<platform::UILabel>()),
      order_(std::make_shared<platform::UILabel>()),
      textField_(std::make_shared<platform::UITextField>()) {
    setFrame({{0, 0}, {320, kHeight}});
    label_->setFont(platform::UIFont::boldSystemFontOfSize(16));
    content_->setFont(platform::UIFont::systemFontOfSize(13));
    content_->setTextColor(platform::UIColor::grayColor());
    order_->setFont(platform::UIFont::systemFontOfSize(15));
    order_->setTextAlignment(platform::NSTextAlignment::Right);
}

void TextFieldDisplay::setField(std::shared_ptr<ITEM_FIELD> field) {
    field_ = std::move(field);
    // A null field is stored, but the labels keep their texts.
    if (!field_) return;
    label_->setText(field_->FIELD_NAME().value_or(""));
    content_->setText(field_->FIELD_TYPE().value_or(""));
    order_->setText(std::to_string(field_->ORDER().value_or(0)));
}

void TextFieldDisplay::layoutSubviews() {
    platform::UITableViewCell::layoutSubviews();
    const auto bounds = contentView()->bounds();
    const double width = bounds.size.width;
    // At a width of 320 the name and type span 15 to 260 and the number 265 to 310, leaving a 5
    // point gap. The number is centred in the 50 point height, with 13 points above and below.
    label_->setFrame({{15, 4}, {width - 75, 24}});
    content_->setFrame({{15, 28}, {width - 75, 18}});
    order_->setFrame({{width - 55, 13}, {45, 24}});
}

}  // namespace kestrin
