/*
 * Answers rotation questions for a navigation controller by asking its top screen, with permissive
 * answers when the stack is empty.
 */
#include "shell/UINavigationController+MyApp.h"

namespace MyApp {

bool shouldAutorotate(platform::UINavigationController& navigation) {
    auto top = navigation.topViewController();
    return top ? top->shouldAutorotate() : true;
}

platform::UIInterfaceOrientationMask supportedInterfaceOrientations(platform::UINavigationController& navigation) {
    auto top = navigation.topViewController();
    if (!top) return platform::UIInterfaceOrientationMaskAll;
    // Tested first, so this screen's own mask is not consulted.
    if (top->restorationIdentifier() == kPrintingProgressClassName) return platform::UIInterfaceOrientationMaskAll;
    return top->supportedInterfaceOrientations();
}

}  // namespace MyApp
