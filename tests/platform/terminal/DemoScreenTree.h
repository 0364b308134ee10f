#pragma once

#include <memory>

#include "platform/uikit/UIApplicationDelegate.h"

namespace platform {

class UIWindow;

// A small demonstration app for the terminal front end until the real screens
// exist: a navigation controller with a table of items in two sections, a
// detail screen with text fields, a switch and buttons, and alerts and an
// action sheet. The end-to-end test drives it through `kestrin --script`.
// It lives with the tests: the app runs its own delegate.
class DemoAppDelegate : public UIApplicationDelegate {
public:
    bool applicationDidFinishLaunchingWithOptions(UIApplication& application, const Value& options) override;
    std::shared_ptr<UIWindow> window() const override { return window_; }

private:
    std::shared_ptr<UIWindow> window_;
};

}  // namespace platform
