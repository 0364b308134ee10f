#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {

// A fresh device, application, main queue and storyboard registry for each
// test of the UI stand-in, on the virtual clock; the test's thread is main.
class UIKitTestCase : public TestDevice {
protected:
    void SetUp() override;
    void TearDown() override;

    // A visible key window with the controller as root.
    std::shared_ptr<platform::UIWindow> showInWindow(const std::shared_ptr<platform::UIViewController>& root);
    // Runs the main queue and what the clock makes due, moving the clock on by `seconds`.
    void settle(double seconds = 0);
    // Makes the device a tablet.
    void useTablet();
};

// A controller that writes its lifecycle into a shared log as "name.event".
class LoggingViewController : public platform::UIViewController {
public:
    LoggingViewController(std::string name, std::shared_ptr<std::vector<std::string>> log)
        : name_(std::move(name)), log_(std::move(log)) {}

    void viewDidLoad() override { add("viewDidLoad"); }
    void viewWillAppear(bool) override { add("viewWillAppear"); }
    void viewDidAppear(bool) override { add("viewDidAppear"); }
    void viewWillDisappear(bool) override { add("viewWillDisappear"); }
    void viewDidDisappear(bool) override { add("viewDidDisappear"); }
    void willMoveToParentViewController(const std::shared_ptr<platform::UIViewController>& parent) override {
        add(parent ? "willMoveToParent" : "willMoveToNil");
    }
    void didMoveToParentViewController(const std::shared_ptr<platform::UIViewController>& parent) override {
        add(parent ? "didMoveToParent" : "didMoveToNil");
    }
    void add(const std::string& event) { log_->push_back(name_ + "." + event); }

private:
    std::string name_;
    std::shared_ptr<std::vector<std::string>> log_;
};

}  // namespace kestrin::test
