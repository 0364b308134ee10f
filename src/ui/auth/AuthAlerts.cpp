/*
 * Localises an alert's texts and presents it on a given controller, or passes the texts on
 * unchanged for the top controller.
 */
#include "ui/auth/AuthAlerts.h"

#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIAlertController.h"
#include "ui/common/NSObject+Alert.h"
#include "ui/common/UIWindow+Utils.h"

namespace kestrin {

void AuthAlerts::showAlert(const std::shared_ptr<platform::UIViewController>& presenter,
                           const std::optional<std::string>& title, const std::string& message) {
    if (!presenter) return;
    // A missing title stays empty instead of being looked up, so the alert then shows just its
    // message.
    auto alert = Utils::informationAlert(
        title ? std::optional<std::string>(platform::NSLocalizedString(*title)) : std::nullopt,
        platform::NSLocalizedString(message));
    presenter->presentViewController(alert, true);
}

void AuthAlerts::showAlertOnTopController(const std::optional<std::string>& title, const std::string& message) {
    Alert::displayAlertWithTitle(title, message);
}

}  // namespace kestrin
