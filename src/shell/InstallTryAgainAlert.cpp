/*
 * Shows a two-button alert on the topmost presented screen and runs the caller's function that
 * belongs to the tapped button.
 */
#include "shell/InstallTryAgainAlert.h"

#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIViewController.h"

namespace kestrin {

void InstallTryAgainAlert::present(const std::shared_ptr<platform::UIViewController>& presenter,
                                   const std::optional<std::string>& message, std::function<void()> tryAgain,
                                   std::function<void()> cancel) {
    // Without a presenter no alert appears and neither function runs, so the caller gets no
    // answer.
    if (!presenter) return;
    auto alert = platform::UIAlertController::alertControllerWithTitle(std::nullopt, message.value_or(std::string()),
                                                                       platform::UIAlertControllerStyle::Alert);
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        platform::NSLocalizedString(kTryAgainTitle), platform::UIAlertActionStyle::Default,
        [tryAgain = std::move(tryAgain)](platform::UIAlertAction&) {
            // Either function may be empty; its button then does nothing more than close the
            // alert.
            if (tryAgain) tryAgain();
        }));
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        platform::NSLocalizedString(kCancelTitle), platform::UIAlertActionStyle::Cancel,
        [cancel = std::move(cancel)](platform::UIAlertAction&) {
            if (cancel) cancel();
        }));
    // Climbs to the end of the presentation chain, because UIKit does not present from a
    // controller that is already presenting another. With nothing presented, the presenter itself
    // is used.
    auto top = presenter;
    while (top->presentedViewController()) top = top->presentedViewController();
    top->presentViewController(alert, true);
}

}  // namespace kestrin
