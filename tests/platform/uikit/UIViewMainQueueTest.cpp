/*
 * Checks that changing a view held by a window from a worker thread is reported, while a tree
 * outside any window may be built and laid out there freely. The fixture installs a violation
 * handler that collects function names under a lock, and the test joins each worker before it
 * reads them. The test is built only where NDEBUG is not defined.
 */
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/uikit/UIKitTestCase.h"

namespace {

using platform::CGRect;
using platform::UIView;

// Views a window holds are checked for the main queue; a tree of views no
// window holds may be composed on a worker (thumbnails are drawn that way).
class UIViewMainQueueTest : public kestrin::test::UIKitTestCase {
protected:
    void SetUp() override {
        UIKitTestCase::SetUp();
        // The views in this test are misused from a worker thread, so the handler may run there
        // while the test thread owns the fixture; hence the lock.
        platform::setMainQueueViolationHandler([this](const platform::MainQueueViolation& v) {
            std::lock_guard lock(mutex_);
            functions_.push_back(v.function);
        });
    }
    void TearDown() override {
        // The handler captures this, so it is taken out before the fixture goes away; a later
        // violation would otherwise write into a destroyed object.
        platform::setMainQueueViolationHandler(nullptr);
        UIKitTestCase::TearDown();
    }
    // Returns a copy made under the lock, so callers can walk the names without holding it.
    std::vector<std::string> functions() {
        std::lock_guard lock(mutex_);
        return functions_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> functions_;
};

#ifndef NDEBUG

TEST_F(UIViewMainQueueTest, ShownViewsAreCheckedAndOffScreenTreesAreNot) {
    auto controller = std::make_shared<platform::UIViewController>();
    auto window = showInWindow(controller);
    auto shown = std::make_shared<UIView>(CGRect{{0, 0}, {10, 10}});
    controller->view()->addSubview(shown);
    EXPECT_TRUE(functions().empty());

    std::thread([&] {
        // An off-screen tree made and composed on this worker.
        auto tree = std::make_shared<UIView>(CGRect{{0, 0}, {20, 20}});
        tree->addSubview(std::make_shared<UIView>(CGRect{{0, 0}, {5, 5}}));
        tree->setFrame({{0, 0}, {30, 30}});
        tree->layoutIfNeeded();
    }).join();
    EXPECT_TRUE(functions().empty());

    // The same kinds of call as on the worker before, but on a view in the window; that is the
    // only difference that matters here.
    std::thread([&] {
        shown->setFrame({{1, 1}, {10, 10}});
        shown->addSubview(std::make_shared<UIView>(CGRect{{0, 0}, {5, 5}}));
    }).join();
    const auto seen = functions();
    // Matches part of the recorded name, so the check holds whether or not the function is
    // reported with its class or signature.
    const auto reported = [&](const std::string& name) {
        for (const auto& function : seen)
            if (function.find(name) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(reported("setFrame"));
    EXPECT_TRUE(reported("addSubview"));
}

#endif

}  // namespace
