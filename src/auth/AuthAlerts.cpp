/*
 * Presents an alert with a single OK button, looking up the title and message as localization
 * keys, so callers pass keys and not translated text. The top-controller form only finds the
 * presenter and then takes the same path.
 */
#include "auth/AuthAlerts.h"

#include "ZMExtensions/UIWindow+Extensions.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"

namespace kestrin {

void AuthAlerts::showAlert(const std::shared_ptr<platform::UIViewController>& presenter,
                           const std::optional<std::string>& title, const std::string& message) {
    // Without a presenter the alert is dropped silently, which also covers a top controller that
    // was not found.
    if (!presenter) return;
    auto alert = platform::UIAlertController::alertControllerWithTitle(
        title ? std::optional<std::string>(platform::NSLocalizedString(*title)) : std::nullopt,
        platform::NSLocalizedString(message), platform::UIAlertControllerStyle::Alert);
    alert->addAction(platform::UIAlertAction::actionWithTitle(platform::NSLocalizedString("OK"),
                                                              platform::UIAlertActionStyle::Cancel));
    presenter->presentViewController(alert, true);
}

void AuthAlerts::showAlertOnTopController(const std::optional<std::string>& title, const std::string& message) {
    showAlert(zm::topViewController(), title, message);
}

}  // namespace kestrin
