/*
 * Builds the message row, which shows no selection when tapped; the constructor alone leaves
 * message null, so a usable row comes from loadFromNib.
 */
#include "ui/sharing/SharingCustomMessage.h"

#include "platform/uikit/UITextView.h"

namespace kestrin {

SharingCustomMessage::SharingCustomMessage()
    : platform::UITableViewCell(platform::UITableViewCellStyle::Default, "SharingMessageCell") {}

std::shared_ptr<SharingCustomMessage> SharingCustomMessage::loadFromNib() {
    auto cell = std::make_shared<SharingCustomMessage>();
    cell->build();
    return cell;
}

void SharingCustomMessage::build() {
    setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    setFrame(platform::CGRectMake(0, 0, 320, kHeight));
    auto content = contentView();
    content->setFrame(platform::CGRectMake(0, 0, 320, kHeight));
    // Margins of 10 at the sides and 5 above and below leave 300 by 110; the flexible sizes keep
    // them when the cell is resized.
    message = std::make_shared<platform::UITextView>(platform::CGRectMake(10, 5, 300, kHeight - 10));
    message->setFont(platform::UIFont::systemFontOfSize(14));
    message->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleHeight);
    content->addSubview(message);
}

}  // namespace kestrin
