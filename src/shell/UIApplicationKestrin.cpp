/*
 * Stands between incoming events and the app, holding them back while touch is disabled and
 * otherwise announcing touches to the idle timer.
 */
#include "shell/UIApplicationKestrin.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIEvent.h"
#include "shell/AppDelegateIOS.h"
#include "common/DoorNotifications.h"

namespace kestrin {

void UIApplicationKestrin::sendEvent(const platform::UIEvent& event) {
    // Without a delegate of this class the cast gives null and events pass.
    const auto appDelegate = std::dynamic_pointer_cast<AppDelegateIOS>(delegate());
    if (appDelegate && appDelegate->touchScreenDisabled()) return;
    platform::UIApplication::sendEvent(event);
    if (!event.allTouches().empty()) {
        platform::NSNotificationCenter::defaultCenter().postNotificationName(kResetIdleTimerNotification);
    }
}

}  // namespace kestrin
