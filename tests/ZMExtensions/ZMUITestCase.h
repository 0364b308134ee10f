#pragma once

#include <memory>

#include "ZMExtensions/ProgressHUD.h"
#include "ZMExtensions/WebImageManager.h"
#include "ZMExtensions/ZMExtensionsSingletons.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIKitSingletons.h"
#include "platform/uikit/UINib.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UIViewAnimationTiming.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/TestDevice.h"

namespace zm::test {

// A fresh device, application, main queue, storyboard registry, HUD and
// picture loader for each test of the library's screens, on the virtual
// clock (a phone of 375 points by default); the test's thread is main.
class ZMUITestCase : public kestrin::test::TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        platform::Clock::useVirtual();
        platform::MainRunLoop::makeCurrentThreadMain();
        platform::MainRunLoop::reset();
        platform::DeviceProfile::setCurrent(platform::DeviceProfile{});
        platform::UIKitSingletons::resetForTesting();
        platform::UIStoryboard::resetRegistry();
        platform::UINib::resetRegistry();
        platform::UIViewAnimationTiming::setMode(platform::UIViewAnimationTiming::Mode::Immediate);
        zm::ZMExtensionsSingletons::resetForTesting();
    }

    void TearDown() override {
        zm::ZMExtensionsSingletons::resetForTesting();
        platform::UIKitSingletons::resetForTesting();
        platform::UIStoryboard::resetRegistry();
        platform::UINib::resetRegistry();
        platform::MainRunLoop::reset();
        platform::UIViewAnimationTiming::setMode(platform::UIViewAnimationTiming::Mode::Immediate);
        platform::Clock::useReal();
        TestDevice::TearDown();
    }

    // A visible key window with the controller as root.
    std::shared_ptr<platform::UIWindow> showInWindow(const std::shared_ptr<platform::UIViewController>& root) {
        auto window = std::make_shared<platform::UIWindow>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        return window;
    }

    // Runs the main queue and what falls due while the clock moves on by `seconds`.
    static void settle(double seconds = 0) { platform::MainRunLoop::advanceVirtualClock(seconds); }
};

}  // namespace zm::test
