/*
 * Shows a field's name and value in a table row and puts the matching buttons in its accessory
 * view. The caller sets the field first, then either marks the row as secured, which masks the
 * value and adds the large-type and show buttons, or has the action button derived from the
 * field's type and value. Both ways fill the same accessory view, so the last one called wins.
 * Buttons carry an action name that is resolved to a method of the cell, and a tap reads the
 * field's value afresh before it opens a URL or posts a request.
 */
#include "ui/edit/ItemReadValueTableViewCell.h"

#include <map>

#include "items/FieldInteractionController.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/TextFolding.h"
#include "platform/graphics/UIImage.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "ui/common/AppearanceManager.h"
#include "ui/common/UILabel+Utils.h"
#include "ui/edit/PrivateBrowserScreen.h"

namespace kestrin {

namespace {

// Short titles for the buttons whose pictures the bundle lacks, so a button
// is never blank.
const std::map<std::string, std::string>& buttonTitles() {
    // Built on first use and shared by all cells. A picture missing here is not an error: its own
    // name then serves as the button's title.
    static const std::map<std::string, std::string> titles{
        {ItemReadValueTableViewCell::kZoomImage, "Large"},
        {ItemReadValueTableViewCell::kShowPasswordImage, "Show"},
        {ItemReadValueTableViewCell::kHidePasswordImage, "Hide"},
        {ItemReadValueTableViewCell::kPhoneImage, "Call"},
        {ItemReadValueTableViewCell::kEmailImage, "Mail"},
        {ItemReadValueTableViewCell::kBrowseImage, "Open"},
    };
    return titles;
}

// The first match wins, so a field that answered yes to several questions would count as phone
// number before e-mail, and e-mail before URL.
ReadValueActionPolicy::FieldKind kindOf(FieldInteractionController& field) {
    using Kind = ReadValueActionPolicy::FieldKind;
    if (field.isPhoneNumberType()) return Kind::PhoneNumber;
    if (field.isEmailType()) return Kind::Email;
    if (field.isURLType()) return Kind::URL;
    return Kind::Other;
}

constexpr double kHorizontalMargin = 12;
constexpr double kVerticalMargin = 5;

}  // namespace

ItemReadValueTableViewCell::ItemReadValueTableViewCell(platform::UITableViewCellStyle style,
                                                       std::optional<std::string> reuseIdentifier)
    : platform::UITableViewCell(style, std::move(reuseIdentifier)) {}

// The label is made on first request and then kept, so callers may fill it before the first layout
// and always get the same one.
std::shared_ptr<platform::UILabel> ItemReadValueTableViewCell::titleField() {
    if (!title_) {
        title_ = std::make_shared<platform::UILabel>();
        title_->setNumberOfLines(0);
        title_->setLineBreakMode(platform::NSLineBreakMode::ByWordWrapping);
        contentView()->addSubview(title_);
    }
    return title_;
}

std::shared_ptr<platform::UILabel> ItemReadValueTableViewCell::subtitleField() {
    if (!subtitle_) {
        subtitle_ = std::make_shared<platform::UILabel>();
        subtitle_->setNumberOfLines(0);
        subtitle_->setLineBreakMode(platform::NSLineBreakMode::ByWordWrapping);
        contentView()->addSubview(subtitle_);
    }
    return subtitle_;
}

// The title takes the height its wrapped text needs and the value gets the rest. Example: in a
// content view of 320 by 60 with a title 20 high, both are 296 wide, and the value starts at 25
// and is 30 high. A title that fills the row leaves the value a height of 0.
void ItemReadValueTableViewCell::layoutSubviews() {
    platform::UITableViewCell::layoutSubviews();
    const auto bounds = contentView()->bounds();
    const double width = std::max(0.0, bounds.size.width - 2 * kHorizontalMargin);
    auto title = titleField();
    auto subtitle = subtitleField();
    const double titleHeight = title->sizeThatFits({width, 0}).height;
    title->setFrame(platform::CGRectMake(kHorizontalMargin, kVerticalMargin, width, titleHeight));
    const double top = kVerticalMargin + titleHeight;
    subtitle->setFrame(platform::CGRectMake(kHorizontalMargin, top, width,
                                            std::max(0.0, bounds.size.height - top - kVerticalMargin)));
}

void ItemReadValueTableViewCell::showValue() {
    subtitleField()->setText(fieldIC_ ? fieldIC_->value() : std::nullopt);
}

// The label is refilled from the field first, so the masking starts from the current value and not
// from what the label held before.
void ItemReadValueTableViewCell::maskValue() {
    showValue();
    Utils::secureContent(subtitleField());
}

// Changes only what the row shows; nothing is written to the field, unlike in
// displayOrHidePassword. Passing false leaves the accessory view as it is, and configureCellAction
// is what sets or clears it.
void ItemReadValueTableViewCell::setIsSecured(bool secured) {
    isSecured_ = secured;
    if (secured) {
        maskValue();
        isSecureMode_ = true;
        setShowPasswordAccessoryView();
    } else {
        isSecureMode_ = false;
        showValue();
    }
}

// The picture names what a tap will do, not the present state: "show" belongs to a masked row and
// "hide" to a revealed one. Both send the same toggling action.
void ItemReadValueTableViewCell::setShowPasswordAccessoryView() {
    setAccessoryViewWithImageNamesAndActions({kZoomImage, kShowPasswordImage},
                                             {"showTextInLargeType:", "displayOrHidePassword"});
}

void ItemReadValueTableViewCell::setHidePasswordAccessoryView() {
    setAccessoryViewWithImageNamesAndActions({kZoomImage, kHidePasswordImage},
                                             {"showTextInLargeType:", "displayOrHidePassword"});
}

void ItemReadValueTableViewCell::displayOrHidePassword() {
    platform::assertMainQueue();
    if (!isSecured_ || !fieldIC_) return;
    // The target state is the opposite of the present one: a masked row asks the field to store
    // false. The member itself changes only after the save succeeded.
    const bool mask = !isSecureMode_;
    platform::Error error;
    // The state is saved first: a row never shows a state the store lacks.
    if (!fieldIC_->setSecureTextEntry(mask, &error)) {
        DDLogError("The reveal state of a field could not be saved: {}", error.localizedDescription());
        if (revealFailure_) revealFailure_(error);
        return;
    }
    isSecureMode_ = mask;
    if (mask) {
        maskValue();
        setShowPasswordAccessoryView();
    } else {
        showValue();
        setHidePasswordAccessoryView();
    }
}

// Depends on the field's current value, so it has to be called again after the field or its value
// changes. Starting from None means that a cell without a field loses the button of an earlier
// one.
void ItemReadValueTableViewCell::configureCellAction() {
    actionMode_ = ReadValueActionPolicy::Mode::None;
    if (fieldIC_) actionMode_ = ReadValueActionPolicy::modeFor(kindOf(*fieldIC_), fieldIC_->value().value_or(""));
    // A web address opens in the private browser: no button while this build has none.
    if (actionMode_ == ReadValueActionPolicy::Mode::Browse && !PrivateBrowserScreen::isAvailable())
        actionMode_ = ReadValueActionPolicy::Mode::None;
    createCellActionButton();
}

void ItemReadValueTableViewCell::createCellActionButton() {
    using Mode = ReadValueActionPolicy::Mode;
    switch (actionMode_) {
        case Mode::None: setAccessoryView(nullptr); break;
        case Mode::Email: setAccessoryViewWithImageNameAndAction(kEmailImage, "sendAMailToCurrentAddress"); break;
        case Mode::Phone: setAccessoryViewWithImageNameAndAction(kPhoneImage, "callCurrentPhoneNumber"); break;
        case Mode::Browse: setAccessoryViewWithImageNameAndAction(kBrowseImage, "browseURL"); break;
    }
}

// Maps an action name to the method a button calls. The names must match those passed to the
// accessory methods letter for letter, colon included; an unknown one gives nullptr.
ItemReadValueTableViewCell::Action ItemReadValueTableViewCell::actionNamed(const std::string& name) {
    static const std::map<std::string, Action> actions{
        {"showTextInLargeType:", &ItemReadValueTableViewCell::showTextInLargeType},
        {"displayOrHidePassword", &ItemReadValueTableViewCell::displayOrHidePassword},
        {"sendAMailToCurrentAddress", &ItemReadValueTableViewCell::sendAMailToCurrentAddress},
        {"callCurrentPhoneNumber", &ItemReadValueTableViewCell::callCurrentPhoneNumber},
        {"browseURL", &ItemReadValueTableViewCell::browseURL},
    };
    const auto found = actions.find(name);
    return found == actions.end() ? nullptr : found->second;
}

bool ItemReadValueTableViewCell::setAccessoryViewWithImageNamesAndActions(const std::vector<std::string>& imageNames,
                                                                         const std::vector<std::string>& actions) {
    // Checked before anything is built, because the loop below uses one index for both lists.
    if (imageNames.size() != actions.size()) {
        DDLogError("Wrong images count or actions count !!");
        return false;
    }
    // Two buttons make a container of 2 * 44 + 2 = 90 points, with the second button at x = 46.
    // The inner maximum keeps the spacing from going negative for empty lists.
    const double n = static_cast<double>(imageNames.size());
    auto container = std::make_shared<platform::UIView>(
        platform::CGRectMake(0, 0, n * kButtonSize + kButtonSpacing * std::max(0.0, n - 1), kButtonSize));
    const auto tint = AppearanceManager::sharedInstance()->mainTintColor();
    // The cell owns the container and so the buttons; a strong pointer in their handlers would be
    // a cycle that keeps the cell alive. shared_from_this needs a cell already held by a shared
    // pointer, so this cannot run from the constructor.
    std::weak_ptr<ItemReadValueTableViewCell> weak =
        std::static_pointer_cast<ItemReadValueTableViewCell>(shared_from_this());
    for (size_t i = 0; i < imageNames.size(); ++i) {
        auto button = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
        button->setFrame(platform::CGRectMake(static_cast<double>(i) * (kButtonSize + kButtonSpacing), 0, kButtonSize,
                                              kButtonSize));
        // The button is named by its short title, never by its picture's file name.
        const auto title = buttonTitles().find(imageNames[i]);
        const std::string name =
            title == buttonTitles().end() ? imageNames[i] : platform::NSLocalizedString(title->second);
        button->setAccessibilityLabel(name);
        // Without a picture the localised title is drawn instead, in the app's tint and grey while
        // pressed.
        if (auto image = platform::UIImage::imageNamed(imageNames[i])) {
            button->setImage(image, platform::UIControlStateNormal);
        } else {
            button->setTitle(name, platform::UIControlStateNormal);
            button->setTitleColor(tint, platform::UIControlStateNormal);
            button->setTitleColor(platform::UIColor::lightGrayColor(), platform::UIControlStateHighlighted);
            button->titleLabel()->setFont(platform::UIFont::systemFontOfSize(13));
        }
        // A name without a method still gives a visible button, but one without a target.
        const Action action = actionNamed(actions[i]);
        if (action) {
            button->addTarget(weak, actions[i], [weak, action](platform::UIControl&) {
                if (auto me = weak.lock()) ((*me).*action)();
            }, platform::UIControlEventTouchUpInside);
        }
        container->addSubview(button);
    }
    setAccessoryView(container);
    return true;
}

void ItemReadValueTableViewCell::setAccessoryViewWithImageNameAndAction(const std::string& imageName,
                                                                       const std::string& action) {
    setAccessoryViewWithImageNamesAndActions({imageName}, {action});
}

void ItemReadValueTableViewCell::callCurrentPhoneNumber() {
    if (!fieldIC_) return;
    // The policy decides on the value as it is at the tap, which may differ from the one the
    // button was made for; no URL means no call.
    const auto url = ReadValueActionPolicy::callURL(fieldIC_->value().value_or(""));
    if (!url) return;
    platform::UIApplication::sharedApplication()->openURL(*url);
}

void ItemReadValueTableViewCell::sendAMailToCurrentAddress() {
    if (!fieldIC_) return;
    const std::string address = fieldIC_->value().value_or("");
    if (!ReadValueActionPolicy::isMailAddress(address)) return;
    // The observers get a pointer to a local string, so they must copy the address if they need it
    // after the post returns.
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kItemSendMailNotification, &address);
}

// Posts the field itself, not its address, so the receiver reads the URL from the field.
void ItemReadValueTableViewCell::browseURL() {
    if (!fieldIC_ || !ReadValueActionPolicy::isBrowsableURL(fieldIC_->value().value_or(""))) return;
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kOpenPrivateBrowserNotification,
                                                                         fieldIC_.get());
}

void ItemReadValueTableViewCell::showTextInLargeType() {
    if (!fieldIC_) return;
    // The real value, also while the row is masked.
    const LargeTypeRequest request{fieldIC_->value().value_or(""), subtitleField(),
                                   std::static_pointer_cast<platform::UIView>(shared_from_this())};
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kShowTextInLargeTypeNotification, &request);
}

// A substring test on the folded name: "Nôtes" becomes "notes" and matches, and so does
// "Notebook".
bool ItemReadValueTableViewCell::isNoteFieldName(const std::string& name) {
    const std::string folded =
        platform::TextFolding::fold(name, platform::TextFolding::Case | platform::TextFolding::Diacritics);
    return folded.find("note") != std::string::npos;
}

bool ItemReadValueTableViewCell::canPerformAction(const std::string& action) {
    if (action == kCopyAction) return true;
    // A cell without a field counts as no note here, so large type is offered; showTextInLargeType
    // then does nothing.
    if (action == kShowTextInLargeTypeAction) return !(fieldIC_ && isNoteFieldName(fieldIC_->name().value_or("")));
    return false;
}

}  // namespace kestrin
