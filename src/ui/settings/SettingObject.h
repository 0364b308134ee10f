#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/UIColor.h"

namespace platform {
class UIImage;
class UISwitch;
class UIView;
class UIViewController;
}  // namespace platform

namespace kestrin {

class BadgeOvaleView;

// One row of a settings list: its title, icon, colours and secondary text,
// and what it does when used: push a screen (nextViewController), run an
// action (executeImmediateAction) or flip a switch (switchValueChanged). The
// factories set at most one of the three; none makes an informative row. The
// row owns its blocks; a block that refers to its own row holds it weakly.
// Main thread.
class SettingObject {
public:
    // Size of the badge over the icon's top right corner, in points.
    static constexpr double kBadgeSize = 16;

    // A row with black title text.
    static std::shared_ptr<SettingObject> objectTitle(const std::string& englishTitle,
                                                      const std::optional<std::string>& iconFileName);
    static std::shared_ptr<SettingObject> objectTitle(const std::string& englishTitle,
                                                      const std::optional<std::string>& iconFileName,
                                                      const platform::UIColor& textColor);

    void setEnglishTitle(const std::string& englishTitle, const std::optional<std::string>& iconFileName);
    void setSecondaryEnglishInformation(const std::optional<std::string>& text);

    // The title and second line, localised (the key itself without a translation).
    std::string mainTitle() const;
    std::optional<std::string> secondaryInformation() const;
    // None without an icon name; the named picture tinted with iconColor as
    // a template when that is set; the named picture otherwise.
    std::shared_ptr<platform::UIImage> iconImage() const;
    // textColor, or black.
    platform::UIColor mainTextColor() const;
    // A 16-point red oval with the badge value in white, over the top right
    // corner of an icon of that width.
    std::shared_ptr<BadgeOvaleView> badgeView(double iconWidth) const;
    // Runs switchValueChanged with the switch, when set.
    void switchValueHasChanged(platform::UISwitch& sender);

    bool isSwitchRow() const { return static_cast<bool>(switchValueChanged); }
    bool isActionRow() const { return static_cast<bool>(executeImmediateAction); }
    bool isPushRow() const { return static_cast<bool>(nextViewController); }

    std::string englishTitle;
    std::optional<std::string> iconFileName;
    std::optional<platform::UIColor> iconColor;
    std::optional<platform::UIColor> textColor;
    std::optional<std::string> englishSecondaryInformation;
    std::optional<std::string> badgeValue;
    std::shared_ptr<platform::UIView> accessoryView;
    bool switchValue = false;
    std::function<void(platform::UISwitch&)> switchValueChanged;
    std::function<void()> executeImmediateAction;
    std::function<std::shared_ptr<platform::UIViewController>()> nextViewController;
    bool needPopoverResize = false;
};

}  // namespace kestrin
