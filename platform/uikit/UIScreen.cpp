/*
 * Answers screen geometry from the device profile and the application's status bar state. Nothing
 * is cached, so each call follows the current orientation.
 */
#include "platform/uikit/UIScreen.h"

#include "platform/foundation/DeviceProfile.h"
#include "platform/uikit/UIApplication.h"

namespace platform {

std::shared_ptr<UIScreen> UIScreen::mainScreen() {
    static auto screen = std::make_shared<UIScreen>();
    return screen;
}

CGRect UIScreen::bounds() const {
    const auto& profile = DeviceProfile::current();
    double w = profile.screenWidth, h = profile.screenHeight;
    if (UIInterfaceOrientationIsLandscape(UIApplication::sharedApplication()->statusBarOrientation())) std::swap(w, h);
    return {{0, 0}, {w, h}};
}

double UIScreen::scale() const { return DeviceProfile::current().scale; }

CGRect UIScreen::applicationFrame() const {
    CGRect b = bounds();
    // The bar's height comes off after the orientation swap: 320 by 480 in landscape gives 480 by
    // 300 at y 20.
    if (!UIApplication::sharedApplication()->isStatusBarHidden()) {
        b.origin.y += 20;
        b.size.height -= 20;
    }
    return b;
}

}  // namespace platform
