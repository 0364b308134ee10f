/*
 * Tests the help page screen from the download to what its web view is given, mostly against a
 * local HTTP server. The screen fetches the page itself, decodes it and hands it to the web view
 * as HTML, on a tablet with a width rule added. The tests therefore wait for the download and the
 * web view separately, then look at the loaded HTML, the HUD and the recorded requests. Failures
 * end in an error page by the same way, except a cancelled load, and mail links go to a composer.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIKitSingletons.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIProgressHUD.h"
#include "platform/uikit/UIScrollView.h"
#include "shell/CustomWebView.h"
#include "shell/SupportWebViewController.h"
#include "tests/shell/HostedScreenFixture.h"
#include "tests/support/LocalHTTPServer.h"
#include "tests/support/MainQueueFixture.h"

namespace kestrin::test {
namespace {

// A help page in Latin-1 with its own base address, as the maker serves it.
const std::string kHelpPage =
    "<html><head><base href=\"https://help.kestrin.example/guide/?v=3\"><title>Guide</title></head>"
    "<body><div>Caf\xE9: how to keep your items</div></body></html>";

// A server whose answers wait until the test lets them go.
class HeldServer {
public:
    // The handler counts the request as waiting, then blocks until release is called. The wait
    // checks open_ as its condition, so a request that arrives after the release is answered at
    // once and a spurious wake-up does not let one through.
    explicit HeldServer(LocalHTTPServer::Response response)
        : server_([this, response](const LocalHTTPServer::Request&) {
              std::unique_lock<std::mutex> lock(mutex_);
              ++waiting_;
              released_.wait(lock, [this] { return open_; });
              return response;
          }) {}
    // Opens the gate before the members are destroyed, so a handler still blocked when a test ends
    // early can finish instead of holding up the server's end.
    ~HeldServer() { release(); }
    void release() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            open_ = true;
        }
        // Notifies after the lock is given up, so the woken handlers can take the mutex at once.
        released_.notify_all();
    }
    // Takes the lock because handlers raise the count on the server's side while the test reads
    // it.
    int waiting() {
        std::lock_guard<std::mutex> lock(mutex_);
        return waiting_;
    }
    std::string url(const std::string& path) const { return server_.url(path); }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool open_ = false;
    int waiting_ = 0;
    // Declared last: its handler uses the mutex, the condition and the flags, so they must exist
    // before the server starts and outlive it.
    LocalHTTPServer server_;
};

class SupportWebViewControllerTest : public HostedScreenTest {
protected:
    // The address is set before the screen is hosted, since appearing is what starts the load. The
    // screen stays in page, which the helpers below read.
    std::shared_ptr<SupportWebViewController> showPage(const std::string& url) {
        page = std::make_shared<SupportWebViewController>();
        page->setWebURL(url);
        host(page);
        return page;
    }
    // Pumps the main queue (turning the virtual clock) until `done` holds.
    bool waitFor(const std::function<bool()>& done) {
        // Stops after 300 rounds of 0.05, about 15 on the virtual clock, and then asks the
        // condition a last time.
        for (int i = 0; i < 300 && !done(); ++i) {
            settleUntil(done, 0.02);
            settle(0.05);
        }
        return done();
    }
    // Empty both when nothing was loaded as HTML and when the HTML itself is empty; tests that
    // need the difference ask loadedHTML directly.
    std::string html() const { return page->webView()->loadedHTML().value_or(""); }
    static std::size_t count(const std::string& text, const std::string& part) {
        std::size_t n = 0;
        // The search goes on one character after each hit, so overlapping matches would count too.
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
    // Both sides must agree: a HUD lies on the view and the screen still holds one.
    bool hasHUD() const { return platform::UIProgressHUD::HUDForView(*page->view()) != nullptr && page->progressHUD(); }

    std::shared_ptr<SupportWebViewController> page;
};

TEST_F(SupportWebViewControllerTest, PhoneShowsTheDownloadedPageOnceAndScrollsLessThanThePage) {
    LocalHTTPServer server([](const LocalHTTPServer::Request&) {
        return LocalHTTPServer::Response{200, {{"Content-Type", "text/html; charset=ISO-8859-1"}}, kHelpPage};
    });
    showPage(server.url("/guide?d=iPhone&v=1&l=en&e=1"));
    auto web = page->webView();
    EXPECT_TRUE(page->alreadyLoadedOneTime());
    // The download, the hand-over of the HTML and the web view's own loading end at different
    // times, so the wait needs all three.
    ASSERT_TRUE(waitFor([&] { return !page->isDownloading() && !html().empty() && !web->isLoading(); }));
    // The web view draws only HTML it is given: the page is shown as it came, without width rules.
    EXPECT_NE(html().find("Caf\xC3\xA9: how to keep your items"), std::string::npos) << html();
    EXPECT_EQ(html().find("<style>"), std::string::npos) << html();
    // The base address in the page's head ends in ?v=3; the query is dropped before it is used.
    EXPECT_EQ(web->request()->URL, "https://help.kestrin.example/guide/") << "the page's own base address";
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests().front().path, "/guide?d=iPhone&v=1&l=en&e=1");
    EXPECT_FALSE(page->progressHUD()) << "the HUD goes when the page is in";
    EXPECT_EQ(web->alpha(), 1);
    EXPECT_FALSE(web->scrollView()->showsVerticalScrollIndicator);
    EXPECT_FALSE(platform::UIApplication::sharedApplication()->isNetworkActivityIndicatorVisible());
    EXPECT_FALSE(page->goBack()->isEnabled());
    EXPECT_FALSE(page->goForward()->isEnabled());
    // The bar lists right-hand items from the right edge inwards, so forward comes first and back
    // stands to its left.
    EXPECT_EQ(page->navigationItem()->rightBarButtonItems(),
              (std::vector<std::shared_ptr<platform::UIBarButtonItem>>{page->goForward(), page->goBack()}));

    // The scrollable height leaves out 45 points of the page on a phone.
    web->setContentHeight(900);
    page->webViewDidFinishLoad(*web);
    // 900 less 45 gives 855. The height is set by hand and the finish call made directly, so the
    // number does not depend on the page's real layout.
    EXPECT_EQ(web->scrollView()->contentSize().height, 855);
    EXPECT_EQ(web->scrollView()->contentSize().width, page->view()->bounds().size.width);

    // A second appearance (a composer came and went) loads nothing again.
    auto other = std::make_shared<platform::UIViewController>();
    // Covering and uncovering the screen makes it appear a second time; the request count and the
    // loaded addresses must both stay at one.
    page->presentViewController(other, false);
    settle(1);
    page->dismissViewControllerAnimated(false);
    settle(1);
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(web->loadedURLs().size(), 1u);
}

TEST_F(SupportWebViewControllerTest, TabletDownloadRunsOffTheMainQueueAndEachLayoutAddsOneWidthRule) {
    // Both calls come before showPage, so the screen is built for the tablet from the start.
    useTablet();
    platform::UIKitSingletons::resetForTesting();
    HeldServer server({200, {{"Content-Type", "text/html; charset=ISO-8859-1"}}, kHelpPage});
    showPage(server.url("/guide"));

    // The server holds its answer: the main queue goes on turning, timers fire, the HUD shows.
    ASSERT_TRUE(waitFor([&] { return server.waiting() == 1; }));
    EXPECT_TRUE(page->isDownloading());
    EXPECT_TRUE(hasHUD());
    bool ranOnMain = false;
    // If the download blocked the main queue, this block could not run. Its delay of 2 lies inside
    // the 3 that settle covers.
    platform::DispatchQueue::main()->after(2.0, [&] { ranOnMain = true; });
    settle(3);
    EXPECT_TRUE(ranOnMain) << "a timer fired while the page was on its way";
    EXPECT_TRUE(onScreen("Loading...")) << screenText();
    // No HTML may be given before the answer is in, not even an empty page.
    EXPECT_FALSE(page->webView()->loadedHTML());

    server.release();
    ASSERT_TRUE(waitFor([&] { return !page->isDownloading() && !html().empty(); }));
    EXPECT_FALSE(page->progressHUD());
    EXPECT_NE(html().find("Caf\xC3\xA9"), std::string::npos) << "decoded with the header's charset";
    EXPECT_EQ(count(html(), "<style>div {max-width:"), 1u);
    // The rule is put directly before the body tag, with the tablet's width of 768 in it.
    EXPECT_NE(html().find("<style>div {max-width: 768.000000px;}</style><body>"), std::string::npos) << html();
    EXPECT_EQ(page->webView()->request()->URL, "https://help.kestrin.example/guide/");
    EXPECT_EQ(page->htmlPageLoaded(), html());
    ASSERT_TRUE(waitFor([&] { return !page->webView()->isLoading(); }));
    screenshot("help-page");

    // Each rotation lays the kept page out again on the next turn, one rule more.
    page->viewWillTransitionToSize({1024, 768}, nullptr);
    EXPECT_EQ(count(html(), "<style>"), 1u) << "not before the next turn";
    settle(1);
    page->viewWillTransitionToSize({768, 1000}, nullptr);
    settle(1);
    EXPECT_EQ(count(html(), "<style>div {max-width:"), 3u);
    // Each new rule goes in behind the older ones, right before the body. In CSS the later of two
    // equal rules wins, so the width of 768 holds over the 1024 before it.
    EXPECT_NE(html().find("1024.000000px;}</style><style>div {max-width: 768.000000px;}</style><body>"),
              std::string::npos)
        << html();
    // The same size again changes nothing.
    page->viewWillTransitionToSize(page->view()->bounds().size, nullptr);
    settle(1);
    EXPECT_EQ(count(html(), "<style>"), 3u);
}

TEST_F(SupportWebViewControllerTest, FailuresShowTheEscapedRedPageExceptACancelledLoad) {
    // A file that does not exist makes the load fail without a server.
    showPage("file:///no/such/help.html");
    ASSERT_TRUE(waitFor([&] { return !html().empty(); }));
    EXPECT_NE(html().find("<font size=+5 color='red'>An error occurred:<br>"), std::string::npos) << html();
    EXPECT_FALSE(page->progressHUD());
    screenshot("help-error-page");

    auto web = page->webView();
    const struct {
        const char* name;
        long code;
        std::string description;
        bool errorPage;
    } failures[] = {
        {"markup in the description", -1004, "Could not connect to <script>alert('x')</script>", true},
        {"a cancelled load", -999, "cancelled", false},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        // Puts known content in first, so that an unchanged page can be told from one that an
        // error page has replaced.
        web->loadHTMLStringBaseURL("<p>before</p>", "");
        settle(1);
        // The failure is reported to the delegate method directly, which allows codes and
        // descriptions that no real load would have to produce.
        page->webViewDidFailLoadWithError(*web, platform::Error::withDescription("NSURLErrorDomain", failure.code,
                                                                                 failure.description));
        if (failure.errorPage) {
            // Angle brackets and quotes of the description must arrive as entities, so that the
            // text is shown and not run as markup.
            EXPECT_NE(html().find("Could not connect to &lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"),
                      std::string::npos)
                << html();
            EXPECT_EQ(html().find("<script>"), std::string::npos);
            EXPECT_EQ(web->request()->URL, "about:blank") << "no base address";
        } else {
            // Code -999 marks a load that was cancelled, so the page that was there stays.
            EXPECT_EQ(html(), "<p>before</p>");
        }
    }
}

TEST_F(SupportWebViewControllerTest, PhoneAndTabletShowTheErrorPageForARefusedOrUnreachablePage) {
    LocalHTTPServer server([](const LocalHTTPServer::Request&) {
        return LocalHTTPServer::Response{404, {{"Content-Type", "text/html"}}, "<html>missing</html>"};
    });
    const struct {
        const char* name;
        std::string url;
        std::string expected;
    } cases[] = {
        {"not found", server.url("/missing"), "(HTTP 404)"},
        {"plain http off this machine", "http://help.kestrin.example/guide", "An error occurred:"},
        // Offline: the maker's server cannot be reached.
        {"no such host", "https://help.kestrin.invalid/guide", "An error occurred:"},
    };
    // The phone comes first because nothing in the loop switches back from the tablet.
    for (const bool tablet : {false, true}) {
        if (tablet) {
            useTablet();
            platform::UIKitSingletons::resetForTesting();
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(tablet ? "tablet, " : "phone, ") + c.name);
            showPage(c.url);
            ASSERT_TRUE(waitFor([&] { return !page->isDownloading() && !html().empty(); }));
            EXPECT_NE(html().find(c.expected), std::string::npos) << html();
            // The 404 answer has a body of its own, and neither that text nor a kept page may be
            // left behind.
            EXPECT_EQ(html().find("missing</html>"), std::string::npos) << "the refused page is not shown";
            EXPECT_FALSE(page->htmlPageLoaded());
            EXPECT_FALSE(page->progressHUD());
            EXPECT_EQ(page->webView()->alpha(), 1) << "the error page is visible";
            // Takes the hosted screen down, so that the next case starts with a new window and
            // navigation controller.
            window.reset();
            navigation.reset();
            settle(1);
        }
    }
}

TEST_F(SupportWebViewControllerTest, MailLinksOpenTheComposerWithOnlyAddressSubjectAndBody) {
    showPage("https://help.kestrin.example/guide");
    auto web = page->webView();
    ASSERT_TRUE(waitFor([&] { return !web->isLoading() && !web->loadedURLs().empty(); }));
    // Kept as the baseline: the mail links below must leave this list exactly as it is.
    const auto loaded = web->loadedURLs();

    // Escapes are decoded once: %40 becomes the at sign, %20 a space and %0A a line break. The cc
    // and bcc fields are in the link so that their absence from the mail can be checked.
    web->simulateLinkClick(
        "mailto:help%40kestrin.example?subject=Hello%20there&body=Line%201%0ALine%202&cc=else%40x.example&bcc=b%40x.example");
    settle(1);
    auto composer = std::dynamic_pointer_cast<platform::MFMailComposeViewController>(presented());
    ASSERT_TRUE(composer);
    const auto& mail = composer->mail();
    EXPECT_EQ(mail.toRecipients, std::vector<std::string>{"help@kestrin.example"});
    EXPECT_EQ(mail.subject, "Hello there");
    EXPECT_EQ(mail.body, "Line 1\nLine 2");
    EXPECT_FALSE(mail.bodyIsHTML);
    EXPECT_TRUE(mail.ccRecipients.empty());
    EXPECT_TRUE(mail.bccRecipients.empty());
    // The last decision is the one for the mail link: the web view must be told not to follow it.
    EXPECT_FALSE(web->navigationDecisions().back().allowed);
    EXPECT_EQ(web->loadedURLs(), loaded) << "the link is never loaded";
    composer->userCancelled();
    settle(1);
    EXPECT_FALSE(std::dynamic_pointer_cast<platform::MFMailComposeViewController>(presented()));
    EXPECT_EQ(web->loadedURLs(), loaded) << "coming back loads nothing again";

    // An address that would name several recipients gives none.
    web->simulateLinkClick("MAILTO:a%40x.example,b%40x.example?subject=Two");
    settle(1);
    composer = std::dynamic_pointer_cast<platform::MFMailComposeViewController>(presented());
    ASSERT_TRUE(composer);
    EXPECT_TRUE(composer->mail().toRecipients.empty());
    composer->userCancelled();
    settle(1);

    // Without a mail account the link does nothing and the page stays.
    platform::MFMailComposeViewController::setCanSendMail(false);
    web->simulateLinkClick("mailto:help@kestrin.example?subject=Hi");
    settle(1);
    EXPECT_FALSE(std::dynamic_pointer_cast<platform::MFMailComposeViewController>(presented()));
    EXPECT_EQ(web->loadedURLs(), loaded);
}

TEST_F(SupportWebViewControllerTest, LeavingWhileLoadingStopsWithoutAnErrorPage) {
    // A plain screen lies below, because a navigation controller does not pop its root and the
    // page has to be left.
    auto root = std::make_shared<platform::UIViewController>();
    host(root);
    page = std::make_shared<SupportWebViewController>();
    page->setWebURL("https://help.kestrin.example/slow");
    navigation->pushViewController(page, false);
    settle(1);
    // The first load has to be over, so that the loading seen next belongs to the link.
    ASSERT_TRUE(waitFor([&] { return !page->webView()->loadedURLs().empty() && !page->webView()->isLoading(); }));
    // A link followed: the page loads again; leave before it finishes.
    page->webView()->simulateLinkClick("https://help.kestrin.example/next");
    // Makes sure the screen is left in mid-load; otherwise the checks after the pop would prove
    // nothing.
    ASSERT_TRUE(page->webView()->isLoading());
    navigation->popViewControllerAnimated(false);
    settle(1);
    EXPECT_FALSE(page->webView()->isLoading());
    // Error pages reach the web view as HTML, so no loaded HTML means none was shown for the
    // stopped load.
    EXPECT_FALSE(page->webView()->loadedHTML()) << "no error page";
    EXPECT_FALSE(platform::UIApplication::sharedApplication()->isNetworkActivityIndicatorVisible());
}

}  // namespace
}  // namespace kestrin::test
