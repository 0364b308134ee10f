// The app's web view with pages loaded by the web engine.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIWebView.h"
#include "tests/support/SettleUntil.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "tests/support/web/WebTestServer.h"

namespace kestrin::test {
namespace {

using platform::UIWebView;

// Keeps a running count and a list of error codes over all loads of one web view, so a test waits
// for the second page with finished == 2, not 1.
class RecordingWebDelegate : public platform::UIWebViewDelegate {
public:
    int finished = 0;
    std::vector<long> failures;
    void webViewDidFinishLoad(UIWebView&) override { ++finished; }
    void webViewDidFailLoadWithError(UIWebView&, const platform::Error& error) override { failures.push_back(error.code); }
};

class UIWebViewPageTest : public UIKitTestCase {
protected:
    void SetUp() override {
        UIKitTestCase::SetUp();
        // The switch is static and so outlives the test. TearDown turns it off again, or later
        // tests in the same process would load pages too.
        UIWebView::setLoadsPages(true);
    }
    void TearDown() override {
        UIWebView::setLoadsPages(false);
        UIKitTestCase::TearDown();
    }
};

// Collects the views of type T below root, in the order a reader meets them: a parent before its
// children, earlier siblings first. For a root holding A (with a child A1) and B the order is A,
// A1, B. The root itself is not looked at, and the walk goes on below a match.
template <typename T>
std::vector<std::shared_ptr<T>> viewsOf(platform::UIView& root) {
    std::vector<std::shared_ptr<T>> found;
    // The last subview goes in first, so the first one is on top of the stack and is taken next.
    std::vector<std::shared_ptr<platform::UIView>> stack(root.subviews().rbegin(), root.subviews().rend());
    while (!stack.empty()) {
        auto view = stack.back();
        stack.pop_back();
        if (auto typed = std::dynamic_pointer_cast<T>(view)) found.push_back(typed);
        for (auto it = view->subviews().rbegin(); it != view->subviews().rend(); ++it) stack.push_back(*it);
    }
    return found;
}

TEST_F(UIWebViewPageTest, APageIsFetchedDrawnAsViewsFilledByScriptAndSubmitted) {
    // One handler plays both pages: a POST gets a welcome page that echoes the body it received,
    // and any other method gets the sign-in form.
    WebTestServer server([](const WebTestServer::Request& request) {
        WebTestServer::Response response;
        response.headers["Content-Type"] = "text/html";
        if (request.method == "POST") {
            response.body = "<title>Welcome</title><p>Hello " + request.body + "</p>";
        } else {
            // The page carries a script that would change its own title to 'no'. The title is
            // still "Sign in" after loading, which shows that scripts in the page are not run,
            // though the app's own are.
            response.body = "<title>Sign in</title><p>Please sign in</p><form method=post action=/login>"
                            "<input name=user id=user><input type=password name=pw><input type=submit value=Go>"
                            "</form><a href=/help>Help</a><script>document.title='no'</script>";
        }
        return response;
    });
    ASSERT_TRUE(server.isRunning());
    auto root = std::make_shared<platform::UIViewController>();
    showInWindow(root);
    auto web = std::make_shared<UIWebView>(platform::CGRectMake(0, 0, 320, 400));
    root->view()->addSubview(web);
    auto delegate = std::make_shared<RecordingWebDelegate>();
    web->setDelegate(delegate);

    web->loadRequest(platform::uikit::NSURLRequest::requestWithURL(server.url("/")));
    ASSERT_TRUE(settleUntil([&] { return delegate->finished == 1; }));
    ASSERT_TRUE(web->pageDocument());
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), "Sign in");
    EXPECT_FALSE(web->pageLoadedUnderTrustOverride());
    // The views come in page order, so fields[0] is the login and fields[1] the password.
    auto fields = viewsOf<platform::UITextField>(*web);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_TRUE(fields[1]->isSecureTextEntry());
    auto buttons = viewsOf<platform::UIButton>(*web);
    ASSERT_EQ(buttons.size(), 2u);  // Go, Help

    // A script fills the password; typing fills the login.
    web->stringByEvaluatingJavaScriptFromString(
        "new XPathEvaluator().evaluate('//input[2]', document.documentElement, null, 9, null).singleNodeValue.value = 's&1'");
    // The script set the value on the page's element; the native field has to show it without a
    // reload.
    EXPECT_EQ(fields[1]->text(), "s&1");
    // Now the other direction: focusing the native field makes its element the document's active
    // one.
    fields[0]->becomeFirstResponder();
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.activeElement.id"), "user");
    fields[0]->insertText("ann");

    // buttons[0] is Go, as the form stands before the Help link.
    buttons[0]->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    ASSERT_TRUE(settleUntil([&] { return delegate->finished == 2; }));
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), "Welcome");
    EXPECT_EQ(web->pageURL(), server.url("/login"));
    EXPECT_EQ(web->navigationDecisions().back().type, platform::UIWebViewNavigationType::FormSubmitted);
    // Fields are sent in page order, and the & inside the password is sent as %26 so it does not
    // read as a separator between fields. The submit input has no name and so adds nothing.
    EXPECT_EQ(server.requests().back().body, "user=ann&pw=s%261");
    EXPECT_TRUE(web->canGoBack());
    EXPECT_TRUE(delegate->failures.empty());
}

TEST_F(UIWebViewPageTest, AFailedLoadReportsItsErrorAndKeepsNoPage) {
    auto root = std::make_shared<platform::UIViewController>();
    showInWindow(root);
    auto web = std::make_shared<UIWebView>(platform::CGRectMake(0, 0, 320, 400));
    root->view()->addSubview(web);
    auto delegate = std::make_shared<RecordingWebDelegate>();
    web->setDelegate(delegate);
    // A port nobody listens on: the server of a finished test.
    std::string url;
    {
        WebTestServer gone([](const WebTestServer::Request&) { return WebTestServer::Response{}; });
        // Only the address is kept; the server is destroyed at the end of this block, before the
        // request is made.
        url = gone.url("/");
    }
    web->loadRequest(platform::uikit::NSURLRequest::requestWithURL(url));
    // Waits for the failure itself. Waiting for finished would run out, since a failed load does
    // not count as one.
    ASSERT_TRUE(settleUntil([&] { return !delegate->failures.empty(); }));
    EXPECT_EQ(delegate->failures.front(), -1004);
    EXPECT_FALSE(web->pageDocument());
    EXPECT_FALSE(web->isLoading());
}

}  // namespace
}  // namespace kestrin::test
