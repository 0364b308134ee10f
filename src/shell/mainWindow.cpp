/*
 * Filters window events through the delegate; without a delegate, events are still delivered but
 * no idle timer is restarted.
 */
#include "shell/mainWindow.h"

#include "platform/uikit/UIEvent.h"
#include "shell/AppDelegateIOS.h"

namespace kestrin {

void mainWindow::sendEvent(const platform::UIEvent& event) {
    const auto delegate = appDelegate();
    if (delegate && delegate->touchScreenDisabled()) return;
    platform::UIWindow::sendEvent(event);
    if (delegate && !event.allTouches().empty()) delegate->resetIdleTimer();
}

}  // namespace kestrin
