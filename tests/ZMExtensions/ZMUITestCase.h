#pragma once

#include <memory>

#include "ZMExtensions/ZMExtensionsSingletons.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/uikit/UIKitTestCase.h"

namespace zm::test {

// The window fixture with the library's own HUD and picture loader made
// fresh for each test of its screens; the window is laid out once shown.
class ZMUITestCase : public kestrin::test::UIKitTestCase {
protected:
    void SetUp() override {
        UIKitTestCase::SetUp();
        zm::ZMExtensionsSingletons::resetForTesting();
    }

    void TearDown() override {
        zm::ZMExtensionsSingletons::resetForTesting();
        UIKitTestCase::TearDown();
    }

    // A visible key window with the controller as root, laid out.
    std::shared_ptr<platform::UIWindow> showInWindow(const std::shared_ptr<platform::UIViewController>& root) {
        auto window = UIKitTestCase::showInWindow(root);
        window->layoutIfNeeded();
        return window;
    }
};

}  // namespace zm::test
