#pragma once

#include <utility>

#include "ZMExtensions/UIWindow+Extensions.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"

namespace kestrin {

// Shows a service's alert (title, message, actions with a style and an
// effect, as the sync services describe them) on the top screen; nothing
// without one.
template <typename Alert>
void presentAlertOnTopScreen(Alert alert) {
    auto top = zm::topViewController();
    if (!top) return;
    auto controller = platform::UIAlertController::alertControllerWithTitle(alert.title, alert.message,
                                                                            platform::UIAlertControllerStyle::Alert);
    for (auto& action : alert.actions) {
        const auto style = action.style == Alert::Style::Cancel        ? platform::UIAlertActionStyle::Cancel
                           : action.style == Alert::Style::Destructive ? platform::UIAlertActionStyle::Destructive
                                                                       : platform::UIAlertActionStyle::Default;
        controller->addAction(platform::UIAlertAction::actionWithTitle(
            action.title, style, [handler = std::move(action.handler)](platform::UIAlertAction&) {
                if (handler) handler();
            }));
    }
    top->presentViewController(controller, true);
}

}  // namespace kestrin
