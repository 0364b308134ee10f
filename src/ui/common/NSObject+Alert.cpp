/*
 * Localises both texts and passes them to showAlert; an absent title or message stays absent and
 * is not looked up.
 */
#include "ui/common/NSObject+Alert.h"

#include "ZMExtensions/String+Extensions.h"
#include "ui/common/UIWindow+Utils.h"

namespace Alert {

void displayAlertWithTitle(const std::optional<std::string>& title, const std::optional<std::string>& message) {
    auto localise = [](const std::optional<std::string>& text) -> std::optional<std::string> {
        if (!text) return std::nullopt;
        return zm::localized(*text);
    };
    Utils::showAlert(localise(title), localise(message));
}

}  // namespace Alert
