/*
 * Answers a navigation controller's rotation questions by asking its top screen, with fixed
 * answers for an empty stack.
 */
#include "ui/extension/UINavigationController+MyNavigationController.h"

namespace MyNavigationController {

bool shouldAutorotate(platform::UINavigationController& navigation) {
    auto top = navigation.topViewController();
    // An empty stack may rotate, but the portrait mask below still leaves it one orientation.
    return top ? top->shouldAutorotate() : true;
}

platform::UIInterfaceOrientationMask supportedInterfaceOrientations(platform::UINavigationController& navigation) {
    auto top = navigation.topViewController();
    return top ? top->supportedInterfaceOrientations() : platform::UIInterfaceOrientationMaskPortrait;
}

void install() {
    platform::UINavigationController::setRotationRules({&shouldAutorotate, &supportedInterfaceOrientations});
}

}  // namespace MyNavigationController
