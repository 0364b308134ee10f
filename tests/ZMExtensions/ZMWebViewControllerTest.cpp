/*
 * Tests a web screen wrapped in a navigation controller: its state before it shows, the page load
 * with its overlay, the alert after a failed load, and dismissal. The fixture puts a plain root
 * controller in a window; a test then either presents the navigation controller on it or calls
 * view() on the screen, which starts the load without presenting. Outcomes of a load or a
 * dismissal are read after settle().
 */
#include "ZMExtensions/ZMWebViewController.h"

#include <memory>

#include <gtest/gtest.h>

#include "ZMExtensions/UIView+Extensions.h"
#include "ZMUITestCase.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UINavigationItem.h"

namespace {

using zm::ZMWebViewController;

class ZMWebViewControllerTest : public zm::test::ZMUITestCase {
protected:
    void SetUp() override {
        ZMUITestCase::SetUp();
        root_ = std::make_shared<platform::UIViewController>();
        window_ = showInWindow(root_);
    }

    // Null when the top controller is of another type. The navigation controller itself is
    // dereferenced unchecked, so it must not be null.
    static std::shared_ptr<ZMWebViewController> screenOf(const std::shared_ptr<platform::UINavigationController>& nav) {
        return std::dynamic_pointer_cast<ZMWebViewController>(nav->topViewController());
    }

    std::shared_ptr<platform::UIViewController> root_;
    // Held for the whole test so that the window outlives SetUp() while root_ presents on it.
    std::shared_ptr<platform::UIWindow> window_;
};

TEST_F(ZMWebViewControllerTest, ControllerIsANavigationControllerAroundATitledWebScreen) {
    auto navigation = ZMWebViewController::controller("https://twitter.com/abc", "Twitter");
    ASSERT_TRUE(navigation);
    auto screen = screenOf(navigation);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->url, "https://twitter.com/abc");
    EXPECT_EQ(screen->title(), "Twitter");
    EXPECT_FALSE(screen->isViewLoaded());  // nothing loads before it shows

    root_->presentViewController(navigation, false);
    settle();
    ASSERT_TRUE(screen->webView);
    // Comparing the whole list also catches a second load of the same address.
    EXPECT_EQ(screen->webView->loadedURLs(), std::vector<std::string>{"https://twitter.com/abc"});
    ASSERT_TRUE(screen->webView->request());
    EXPECT_EQ(screen->webView->request()->timeoutInterval, 60);
    EXPECT_EQ(screen->webView->request()->cachePolicy, platform::uikit::NSURLRequestCachePolicy::UseProtocolCachePolicy);
    // The page finished: the loading overlay went; a second finish does no harm.
    EXPECT_FALSE(screen->webView->viewWithTag(zm::kLoadingViewTag));
    screen->webViewDidFinishLoad(*screen->webView);
}

TEST_F(ZMWebViewControllerTest, LoadingOverlayShowsUntilThePageFinishes) {
    auto navigation = ZMWebViewController::controller("https://example.com/page", "Page");
    auto screen = screenOf(navigation);
    screen->view();  // loads: the overlay goes up, the load starts
    // Has to come before settle(), after which the page has finished and the overlay is gone.
    EXPECT_TRUE(screen->webView->viewWithTag(zm::kLoadingViewTag));
    settle();
    EXPECT_FALSE(screen->webView->viewWithTag(zm::kLoadingViewTag));
}

TEST_F(ZMWebViewControllerTest, AFailedLoadShowsTheErrorAndKeepsTheOverlay) {
    auto navigation = ZMWebViewController::controller("file:///no/such/page.html", "Local");
    auto screen = screenOf(navigation);
    // Presented, not just loaded through view(), because the alert is looked up below as the
    // controller that the navigation controller presents.
    root_->presentViewController(navigation, false);
    settle();
    auto alert = std::dynamic_pointer_cast<platform::UIAlertController>(navigation->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_FALSE(alert->title());
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions().front()->title(), "OK");
    EXPECT_TRUE(screen->webView->viewWithTag(zm::kLoadingViewTag));
}

TEST_F(ZMWebViewControllerTest, DoneDismissesTheWholeNavigationController) {
    auto navigation = ZMWebViewController::controller("https://example.com", "Example");
    auto screen = screenOf(navigation);
    root_->presentViewController(navigation, false);
    settle();
    auto done = screen->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(done);
    done->performAction();
    settle();
    // Asked of root_, the presenter, so a screen merely popped inside the navigation controller
    // would not pass.
    EXPECT_FALSE(root_->presentedViewController());
}

TEST_F(ZMWebViewControllerTest, AnInvalidAddressLoadsNothing) {
    auto navigation = ZMWebViewController::controller("not an address", "Bad");
    auto screen = screenOf(navigation);
    screen->view();
    settle();
    EXPECT_TRUE(screen->webView->loadedURLs().empty());
    // Without a load no finish would come to take the overlay down, so none may be left up.
    EXPECT_FALSE(screen->webView->viewWithTag(zm::kLoadingViewTag));
}

}  // namespace
