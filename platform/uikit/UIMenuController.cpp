/*
 * Creates the one shared menu on its first request, which must come from the main queue.
 */
#include "platform/uikit/UIMenuController.h"

#include "platform/dispatch/MainQueueCheck.h"

namespace platform {

UIMenuController& UIMenuController::sharedMenuController() {
    assertMainQueue();
    static UIMenuController menu;
    return menu;
}

}  // namespace platform
