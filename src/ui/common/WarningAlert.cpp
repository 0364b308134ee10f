/*
 * Builds a one-button alert and hands it to whichever controller is on top at that moment; the
 * caller's callback travels inside the button's action.
 */
#include "ui/common/WarningAlert.h"

#include <utility>

#include "ZMExtensions/UIWindow+Extensions.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"

namespace WarningAlert {

bool showOnTopController(const std::string& title, const std::string& message, const std::string& buttonTitle,
                         std::function<void()> closed) {
    platform::assertMainQueue();
    auto top = zm::topViewController();
    // On this path `closed` is dropped without being run, so a caller waiting for it must look at
    // the result.
    if (!top) return false;
    auto alert = platform::UIAlertController::alertControllerWithTitle(title, message,
                                                                       platform::UIAlertControllerStyle::Alert);
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        buttonTitle, platform::UIAlertActionStyle::Cancel, [closed = std::move(closed)](platform::UIAlertAction&) {
            // Calling an empty std::function would throw, so this test lets a caller pass no
            // callback.
            if (closed) closed();
        }));
    top->presentViewController(alert, true);
    return true;
}

}  // namespace WarningAlert
