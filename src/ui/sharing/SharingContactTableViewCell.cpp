/*
 * Builds the recipient row in code and connects its controls to the sending form. loadFromNib
 * places the views at provisional frames first and then fits them to the localised caption, so
 * build has to run before awakeFromNib, which uses the views it creates. A tap on the button goes
 * to the delegate, while an edit is announced through SharingSendSteps without naming a listener.
 */
#include "ui/sharing/SharingContactTableViewCell.h"

#include <cmath>

#include "platform/foundation/NSBundle.h"
#include "platform/uikit/AutocompleteTextField.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "ui/common/UIView+UTIL.h"
#include "ui/sharing/SharingSendSteps.h"
#include "ui/sharing/SharingTableControllerDelegate.h"

namespace kestrin {

namespace {
constexpr double kMargin = 15;
constexpr double kButtonSize = 44;
}  // namespace

SharingContactTableViewCell::SharingContactTableViewCell()
    : platform::UITableViewCell(platform::UITableViewCellStyle::Default, "SharingContactCell") {}

std::shared_ptr<SharingContactTableViewCell> SharingContactTableViewCell::loadFromNib() {
    auto cell = std::make_shared<SharingContactTableViewCell>();
    cell->build();
    cell->awakeFromNib();
    return cell;
}

void SharingContactTableViewCell::build() {
    setFrame(platform::CGRectMake(0, 0, kWidth, kHeight));
    auto content = contentView();
    content->setFrame(platform::CGRectMake(0, 0, kWidth, kHeight));
    preTextLabel = std::make_shared<platform::UILabel>(platform::CGRectMake(kMargin, 0, 40, kHeight));
    preTextLabel->setText(std::string(kCaption));
    // The field starts at 15 + 40 = 55 and is 320 - 15 - 40 - 44 = 221 wide, so it ends at 276,
    // where the button begins.
    textField = std::make_shared<platform::AutocompleteTextField>(
        platform::CGRectMake(kMargin + 40, 0, kWidth - kMargin - 40 - kButtonSize, kHeight));
    textField->setFont(platform::UIFont::systemFontOfSize(14));
    textField->setKeyboardType(platform::UIKeyboardType::EmailAddress);
    textField->setAutocapitalizationType(platform::UITextAutocapitalizationType::None);
    textField->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth);
    contactButton = platform::UIButton::buttonWithType(platform::UIButtonType::ContactAdd);
    // The toolkit draws no picture for this type: the button shows its "+".
    contactButton->setTitle(std::string("+"), platform::UIControlStateNormal);
    contactButton->titleLabel()->setFont(platform::UIFont::systemFontOfSize(28));
    contactButton->setFrame(platform::CGRectMake(kWidth - kButtonSize, 0, kButtonSize, kHeight));
    // In a row wider than 320 the field takes the extra width and the button keeps to the right
    // edge.
    contactButton->setAutoresizingMask(platform::UIViewAutoresizingFlexibleLeftMargin);
    content->addSubview(preTextLabel);
    content->addSubview(textField);
    content->addSubview(contactButton);
    // The controls belong to the cell: their actions never outlive it.
    contactButton->addTarget(nullptr, "addContactFromRegistered:",
                             [this](platform::UIControl&) { addContactFromRegistered(); },
                             platform::UIControlEventTouchUpInside);
    textField->addTarget(nullptr, "onEditEvent:", [this](platform::UIControl&) { onEditEvent(); },
                         platform::UIControlEventEditingChanged);
}

void SharingContactTableViewCell::awakeFromNib() {
    preTextLabel->setText(platform::NSLocalizedString(kCaption) + ": ");
    preTextLabel->sizeToFit();
    UTIL::centerVerticallyInSuperview(preTextLabel);
    textField->setPlaceholder(platform::NSLocalizedString(kPlaceholder));
    const auto label = preTextLabel->frame();
    auto field = textField->frame();
    // A caption 23.4 wide at x 15 gives newX = floor(38.4) = 38 and moved = 38 - 55 = -17, so the
    // field grows from 221 to 238 and still ends at 276. A caption wider than the provisional 40
    // makes moved positive and narrows the field instead.
    const double newX = std::floor(label.origin.x + label.size.width);
    const double moved = newX - std::floor(field.origin.x);
    field.origin.x = newX;
    field.size.width -= moved;
    textField->setFrame(field);
}

// The delegate is held weakly; once it is gone, or before it is set, a tap does nothing.
void SharingContactTableViewCell::addContactFromRegistered() {
    if (auto target = delegate.lock()) target->chooseContact(*this);
}

void SharingContactTableViewCell::onEditEvent() { SharingSendSteps::post(SharingSendSteps::kConditionChanged); }

}  // namespace kestrin
