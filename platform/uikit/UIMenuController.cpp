#include "platform/uikit/UIMenuController.h"

namespace platform {

UIMenuController& UIMenuController::sharedMenuController() {
    static UIMenuController menu;
    return menu;
}

}  // namespace platform
