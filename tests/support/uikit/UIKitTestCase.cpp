/*
 * Puts the process-wide UI state into a known condition before each test and clears it afterwards,
 * so that one test does not see what another registered or showed. SetUp also switches to the
 * virtual clock, which settle moves on, and TearDown goes back to the real one.
 */
#include "tests/support/uikit/UIKitTestCase.h"

#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIKitSingletons.h"
#include "platform/uikit/UINib.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UIViewAnimationFrames.h"
#include "platform/uikit/UIViewAnimationTiming.h"

namespace kestrin::test {

void UIKitTestCase::SetUp() {
    TestDevice::SetUp();
    platform::Clock::useVirtual();
    platform::MainRunLoop::makeCurrentThreadMain();
    platform::MainRunLoop::reset();
    // Replaces whatever profile the base SetUp loaded with the default one, so a test is on a
    // tablet only after useTablet.
    platform::DeviceProfile::setCurrent(platform::DeviceProfile{});
    platform::UIKitSingletons::resetForTesting();
    platform::UIStoryboard::resetRegistry();
    platform::UINib::resetRegistry();
    platform::UIViewAnimationTiming::setMode(platform::UIViewAnimationTiming::Mode::Immediate);
}

void UIKitTestCase::TearDown() {
    platform::UIKitSingletons::resetForTesting();
    platform::UIStoryboard::resetRegistry();
    platform::UINib::resetRegistry();
    platform::MainRunLoop::reset();
    // Undoes another mode that the test may have chosen.
    platform::UIViewAnimationTiming::setMode(platform::UIViewAnimationTiming::Mode::Immediate);
    platform::UIViewAnimationFrames::reset();
    platform::Clock::useReal();
    // Comes last, so the device folder is still there while the resets above run.
    TestDevice::TearDown();
}

std::shared_ptr<platform::UIWindow> UIKitTestCase::showInWindow(
    const std::shared_ptr<platform::UIViewController>& root) {
    auto window = std::make_shared<platform::UIWindow>();
    // The root is set before the window is shown, so the controller is in place when the window
    // becomes visible.
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    return window;
}

void UIKitTestCase::settle(double seconds) { platform::MainRunLoop::advanceVirtualClock(seconds); }

void UIKitTestCase::useTablet() { useTabletDevice(); }

}  // namespace kestrin::test
