#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIControl.h"

namespace platform {
class UIBarButtonItem;
}

// The app's back button: the "back-icon" chevron and the title in a colour,
// as a system button whose action fires on touch-down. Main thread only.
namespace util {

// The bundle picture of the chevron.
inline constexpr const char* kBackIconImageName = "back-icon";
// Titles this long or longer (in characters) are shown capitalised.
inline constexpr size_t kBackTitleCapitalisationLength = 22;
// The width the button adds to its title's.
inline constexpr double kBackButtonExtraWidth = 17;
inline constexpr double kBackButtonHeight = 25;

// A bar button item whose custom view is the back button: the title (none
// counts as empty; capitalised from 22 characters on) in the system font of
// 17 points, the button as wide as the title + 17 (whole points), at most
// `maxWidth`, 25 high.
std::shared_ptr<platform::UIBarButtonItem> initWithBackButtonWithTitle(const std::optional<std::string>& title,
                                                                       const std::weak_ptr<void>& target,
                                                                       const std::string& selector,
                                                                       platform::UIControl::Action action,
                                                                       double maxWidth, const platform::UIColor& color);
// The same without a width limit, in the app's tint colour.
std::shared_ptr<platform::UIBarButtonItem> initWithBackButtonWithTitle(const std::optional<std::string>& title,
                                                                       const std::weak_ptr<void>& target,
                                                                       const std::string& selector,
                                                                       platform::UIControl::Action action);

// Each word starting with a capital letter, the rest in lower case.
std::string capitalizedString(const std::string& text);

}  // namespace util
