/*
 * Turns the public fields of a settings row into what a list displays. Titles are stored as
 * localisation keys and translated on each read, and icon, colour and badge are also worked out
 * per call, so a changed field takes effect the next time it is read. Nothing here tells the list
 * about such a change.
 */
#include "ui/settings/SettingObject.h"

#include "media/iOSMacImage.h"
#include "platform/foundation/NSBundle.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UISwitch.h"
#include "ui/common/BadgeOvaleView.h"
#include "ui/common/UIImage+Extras.h"

namespace kestrin {

std::shared_ptr<SettingObject> SettingObject::objectTitle(const std::string& englishTitle,
                                                          const std::optional<std::string>& iconFileName) {
    return objectTitle(englishTitle, iconFileName, platform::UIColor::blackColor());
}

std::shared_ptr<SettingObject> SettingObject::objectTitle(const std::string& englishTitle,
                                                          const std::optional<std::string>& iconFileName,
                                                          const platform::UIColor& textColor) {
    auto row = std::make_shared<SettingObject>();
    row->setEnglishTitle(englishTitle, iconFileName);
    row->needPopoverResize = false;
    row->textColor = textColor;
    return row;
}

void SettingObject::setEnglishTitle(const std::string& title, const std::optional<std::string>& icon) {
    englishTitle = title;
    // Title and icon are replaced together; passing no icon removes the earlier one.
    iconFileName = icon;
}

void SettingObject::setSecondaryEnglishInformation(const std::optional<std::string>& text) {
    englishSecondaryInformation = text;
}

std::string SettingObject::mainTitle() const { return platform::NSLocalizedString(englishTitle); }

std::optional<std::string> SettingObject::secondaryInformation() const {
    // Tested before translating, so that a row without a second line stays distinct from one with
    // an empty text.
    if (!englishSecondaryInformation) return std::nullopt;
    return platform::NSLocalizedString(*englishSecondaryInformation);
}

std::shared_ptr<platform::UIImage> SettingObject::iconImage() const {
    if (!iconFileName) return nullptr;
    if (iconColor) return Extras::imageWithTemplateName(*iconFileName, *iconColor);
    return iOSMacImage::imageNamed(*iconFileName);
}

platform::UIColor SettingObject::mainTextColor() const { return textColor.value_or(platform::UIColor::blackColor()); }

std::shared_ptr<BadgeOvaleView> SettingObject::badgeView(double iconWidth) const {
    // For an icon 32 points wide the badge starts at x = 21.33 and y = -5.33. A third of its 16
    // points thus sticks out past the right edge and a third above the top.
    auto badge = std::make_shared<BadgeOvaleView>(
        platform::CGRectMake(iconWidth - 32.0 / 3.0, -16.0 / 3.0, kBadgeSize, kBadgeSize));
    badge->setCornerRadius(kBadgeSize / 2);
    badge->setLayerBackgroundColor(platform::UIColor::redColor());
    auto label = std::make_shared<platform::UILabel>();
    // Without a value the badge is still built, only with no text in it.
    label->setText(badgeValue.value_or(std::string()));
    label->setTextColor(platform::UIColor::whiteColor());
    label->setFont(platform::UIFont::systemFontOfSize(12));
    label->setTextAlignment(platform::NSTextAlignment::Center);
    label->sizeToFit();
    // This frame replaces the size found by sizeToFit. The label covers the whole badge, which
    // lets the centred text sit in its middle.
    label->setFrame(platform::CGRectMake(0, 0, kBadgeSize, kBadgeSize));
    badge->addSubview(label);
    return badge;
}

void SettingObject::switchValueHasChanged(platform::UISwitch& sender) {
    // Calling an empty std::function would throw, hence the test.
    if (switchValueChanged) switchValueChanged(sender);
}

}  // namespace kestrin
