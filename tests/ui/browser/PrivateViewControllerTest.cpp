// The private browser over a local web site, with a web login of an unlocked vault.
#include "ui/browser/PrivateViewController.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "browser/URLInteractionController.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Value.h"
#include "platform/net/Reachability.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UISegmentedControl.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIWebView.h"
#include "platform/webkit/NSHTTPCookieStorage.h"
#include "platform/webkit/WebPageEngine.h"
#include "platform/webkit/WebTrustOverrides.h"
#include "tests/items/ItemsFixture.h"
#include "tests/support/ReservedLoopbackPort.h"
#include "tests/support/ScriptRun.h"
#include "tests/support/SettleUntil.h"
#include "tests/support/web/WebTestServer.h"
#include "tests/ui/browse/BrowseWindowBase.h"
#include "ui/browser/CredentialDialogViewController.h"
#include "ui/browser/LoginPasswordPanel.h"
#include "ui/browser/PrivateBrowserStoryboard.h"

namespace kestrin::test {
namespace {

// The inputs are, in order, the login, the password and the button, which are the numbers value()
// takes. The login has an id and the password has none, so linking them yields two different kinds
// of path.
constexpr const char* kFormPage =
    "<title>Sign in</title><p>Members sign in</p><form method=post action=/welcome>"
    "<input name=user id=user><input type=password name=pw><input type=submit value=Go></form>";

// Callers change the status or add headers on the returned copy when they need more than a plain
// HTML answer.
WebTestServer::Response page(const std::string& html) {
    WebTestServer::Response response;
    response.headers["Content-Type"] = "text/html";
    response.body = html;
    return response;
}

// Collects the views of type T below root, not root itself, from front to back of the tree: a
// parent before its children and siblings in subview order. A root holding a, with child b, and
// then c yields a, b, c. The tests pick text fields by their place in this list.
template <typename T>
std::vector<std::shared_ptr<T>> viewsOf(const std::shared_ptr<platform::UIView>& root) {
    std::vector<std::shared_ptr<T>> found;
    std::vector<std::shared_ptr<platform::UIView>> stack(root->subviews().rbegin(), root->subviews().rend());
    while (!stack.empty()) {
        auto view = stack.back();
        stack.pop_back();
        if (auto typed = std::dynamic_pointer_cast<T>(view)) found.push_back(typed);
        // Pushed in reverse so that the first child is on top of the stack and is visited next.
        for (auto it = view->subviews().rbegin(); it != view->subviews().rend(); ++it) stack.push_back(*it);
    }
    return found;
}

// Sets up an unlocked vault, a window and a browser for tests against local servers. The usual
// course is to make an item, open() the browser on its login, wait for the page by its title,
// check, and close().
class PrivateViewControllerTest : public BrowseWindowBase<ItemsTest> {
protected:
    // Page loading, certificate overrides and cookies belong to the whole process, so they are set
    // to a known state here and put back in TearDown; otherwise one test would change the next.
    void SetUp() override {
        BrowseWindowBase<ItemsTest>::SetUp();
        platform::UIWebView::setLoadsPages(true);
        platform::WebTrustOverrides::shared().reset();
        platform::NSHTTPCookieStorage::sharedHTTPCookieStorage().deleteAllCookies();
        // The copy handler captures this fixture and writes to its list, so a test can see what
        // was copied, and in which order.
        PrivateBrowserStoryboard::registerStoryboard(
            {[this](const std::string& text) { copied.push_back(text); }, "www.kestrin.invalid", nullptr});
        root = std::make_shared<platform::UIViewController>();
        show(root);
    }
    // The browser is dismissed and released before the shared state is put back, and the base
    // class goes last. The network is restored too, because a test that switches it off may stop
    // halfway.
    void TearDown() override {
        if (root && root->presentedViewController()) root->dismissViewControllerAnimated(false);
        settle();
        browser.reset();
        platform::Reachability::setDeviceStatus(platform::NetworkStatus::ReachableViaWiFi);
        platform::UIWebView::setLoadsPages(false);
        platform::WebTrustOverrides::shared().reset();
        platform::NSHTTPCookieStorage::sharedHTTPCookieStorage().deleteAllCookies();
        BrowseWindowBase<ItemsTest>::TearDown();
    }

    // Stores a new item in the vault. The commit has to come before a login is asked for through
    // arrayOfICs, as open() does. EXPECT is used because ASSERT cannot return from a function with
    // a result.
    std::shared_ptr<ItemInterationController> webItem(const std::string& url, const std::string& login,
                                                      const std::string& password) {
        auto item = newItem();
        EXPECT_TRUE(item);
        item->getFieldInteractionControllerForFieldName("Url")->setValue(url);
        item->getFieldInteractionControllerForFieldName("Username")->setValue(login);
        item->getFieldInteractionControllerForFieldName("Password")->setValue(password);
        EXPECT_TRUE(item->commitChangesWithChangeNotification(false));
        return item;
    }

    // A web item whose login is already linked to the fields of kFormPage
    // (the login by its id, the password by its place in the form).
    std::shared_ptr<ItemInterationController> linkedWebItem(const std::string& url, const std::string& password) {
        auto item = webItem(url, "ann.home", password);
        // Repeats the item's own login and password and adds the paths of their fields. XPath
        // counts from 1, so input[2] is the element that value(1) reads.
        auto stored = URLInteractionController::arrayOfICs(item, std::nullopt).at(0);
        stored->setUsername("ann.home", "id(\"user\")", "");
        stored->setPassword(password, "/html[1]/body[1]/form[1]/input[2]", "");
        return item;
    }

    // Opens the item's web login as an opener does: the storyboard's
    // navigation controller, presented by the root screen.
    void open(const std::shared_ptr<ItemInterationController>& item) {
        auto board = platform::UIStoryboard::storyboardWithName(PrivateViewController::kStoryboardName);
        auto navigation = std::dynamic_pointer_cast<platform::UINavigationController>(
            board->instantiateInitialViewController());
        ASSERT_TRUE(navigation);
        browser = std::dynamic_pointer_cast<PrivateViewController>(navigation->topViewController());
        ASSERT_TRUE(browser);
        // The test keeps the very login the browser works on, so paths stored while linking can be
        // read from it directly.
        login = URLInteractionController::arrayOfICs(item, std::nullopt).at(0);
        // The login and the item are set before the presentation, so the browser has them once its
        // view appears and it starts loading.
        browser->setURLIC(login);
        browser->setCoordinatorItemIC(item);
        root->presentViewController(navigation, false);
    }
    // Settling lets the dismissal finish, so that a loop can present the next browser from the
    // same root.
    void close() {
        browser->closeController();
        settle();
    }
    // Waits for the page to have loaded and the automatic fill to have had its turn.
    bool waitForPage(const std::string& title) {
        // The title tells the wanted page from an earlier one or from an error page; the document
        // must exist as well, since the tests go on to read its fields.
        const bool loaded = settleUntil(
            [&] { return !web()->isLoading() && web()->pageDocument() && browser->title() == title; }, kPumpTimeoutSeconds,
            0.05);
        // Waits a little longer than the fill's delay. Without this, a check that fields stay
        // empty would pass simply because the fill had not run yet.
        settle(PrivateViewController::kAutoFillDelay + 0.1);
        return loaded;
    }
    std::shared_ptr<platform::UIWebView> web() const { return browser->myWebView(); }
    // Reads the value the page's own script would see. The number counts all input elements in
    // document order, including hidden ones, disabled ones and buttons.
    std::string value(int input) {
        return web()->stringByEvaluatingJavaScriptFromString("document.getElementsByTagName('input')[" +
                                                             std::to_string(input) + "].value");
    }
    // The native fields laid over the page, which take the focus; for kFormPage 0 is the login and
    // 1 the password.
    std::vector<std::shared_ptr<platform::UITextField>> fields() { return viewsOf<platform::UITextField>(web()); }
    void picture(const std::string& file) {
        const auto folder = screenshotsFolder() / "ui-browser";
        std::filesystem::create_directories(folder);
        std::string error;
        EXPECT_TRUE(presenter.writeScreenshot((folder / file).string(), &error)) << error;
    }

    std::shared_ptr<platform::UIViewController> root;
    std::shared_ptr<PrivateViewController> browser;
    std::shared_ptr<URLInteractionController> login;
    // Filled by the handler registered in SetUp, one entry per copy.
    std::vector<std::string> copied;
};

// The first load meets a login without paths, so nothing is filled. The test links both fields
// through the sheet, then reloads and expects the fill to work from the stored paths alone.
TEST_F(PrivateViewControllerTest, LinkedFieldsAreFilledExactlyOnEveryLaterLoad) {
    WebTestServer server([](const WebTestServer::Request&) { return page(kFormPage); });
    ASSERT_TRUE(server.isRunning());
    // The second password has an apostrophe, a backslash and a line break, which would end or
    // change a script string if they were put into one unescaped.
    const std::string passwords[] = {"plain-Pass-1", "it's a \\ and a\nbreak"};
    for (const auto& password : passwords) {
        SCOPED_TRACE(password);
        open(webItem(server.url("/login"), "ann.home", password));
        ASSERT_TRUE(waitForPage("Sign in"));
        // Without a focused field there is nothing to link, so the button starts disabled.
        EXPECT_FALSE(browser->linkButton()->isEnabled());
        if (password == passwords[0]) picture("page.png");

        // The login field focused: the keyboard enables the link button; the sheet links it.
        fields().at(0)->becomeFirstResponder();
        settle();
        ASSERT_TRUE(browser->linkButton()->isEnabled());
        browser->linkButtonPressed();
        settle();
        ASSERT_TRUE(browser->popoverActionsheet());
        EXPECT_EQ(browser->popoverActionsheet()->title(), PrivateViewController::kLinkSheetTitle);
        if (password == passwords[0]) picture("link-sheet.png");
        runCommand("tap Login", 0);
        // The field's id is preferred; the password field has none and so gets its place in the
        // document instead, as checked further down.
        EXPECT_EQ(login->loginPath(), "id(\"user\")");
        // Linking also puts the value in at once, without waiting for a reload.
        EXPECT_EQ(value(0), "ann.home");

        fields().at(1)->becomeFirstResponder();
        settle();
        browser->linkButtonPressed();
        settle();
        runCommand("tap Password", 0);
        EXPECT_EQ(login->passwordPath(), "/html[1]/body[1]/form[1]/input[2]");
        EXPECT_EQ(login->bestURL(), server.url("/login"));
        // With both paths stored, the login no longer asks to be linked.
        EXPECT_FALSE(browser->isPasswordLoginRequiered());

        // A reload shows empty fields that the fill sets again, byte for byte.
        web()->reload();
        ASSERT_TRUE(waitForPage("Sign in"));
        EXPECT_EQ(value(0), "ann.home");
        EXPECT_EQ(value(1), password);
        close();
    }
}

// Two pages the login must not reach: one that a redirect moved to another host, and one shown
// after its certificate had been overridden. Both do load, with the same form as a permitted page,
// so nothing but the browser's own decision keeps the fields empty.
TEST_F(PrivateViewControllerTest, NoValueEntersAPageOfAnotherSiteOrAfterACertificateOverride) {
    WebTestServer plain([](const WebTestServer::Request& request) {
        if (request.path == "/away") {
            auto moved = page("moved");
            moved.status = 302;
            moved.headers["Location"] = request.query;  // where to go, given by the test
            return moved;
        }
        return page(kFormPage);
    });
    // The same form over TLS. Loading it involves a certificate override, which the browser has to
    // remember for as long as it shows the page.
    WebTestServer secure([](const WebTestServer::Request&) { return page(kFormPage); }, WebTestServer::Kind::TLS);
    ASSERT_TRUE(plain.isRunning() && secure.isRunning());
    struct Case {
        std::string name;
        std::string url;
        bool override;
    };
    // The same port and so the same server, under the name localhost: the site differs by its host
    // name alone.
    const std::string elsewhere = "http://localhost:" + std::to_string(plain.port()) + "/login";
    const Case cases[] = {
        {"a redirect to another site", plain.url("/away") + "?" + elsewhere, false},
        {"a page after a certificate override", secure.url("/login"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fields are already linked. With an unlinked login they would stay empty for another
        // reason and the checks would prove nothing.
        open(linkedWebItem(c.url, "secret"));
        ASSERT_TRUE(waitForPage("Sign in"));
        // The redirect case must show no override, so its refusal rests on the site alone.
        EXPECT_EQ(browser->trustOverrideSeen(), c.override);
        EXPECT_FALSE(browser->mayPutValuesIntoPage());
        EXPECT_EQ(value(0), "");
        EXPECT_EQ(value(1), "");
        close();
    }
}

// Checks the target of the form as well as the address of the page. For each case the page is
// opened with a linked login, the fields are read, and the form is then really submitted, so that
// the server can tell which host got what.
TEST_F(PrivateViewControllerTest, AFormIsFilledOnlyWhenItSendsToTheLoginsSite) {
    // One server plays every host: names under "localhost" reach this machine,
    // and the Host header says which site a request was meant for.
    std::vector<std::string> forms;  // the form page of each case, by its number
    // The handler reads forms by reference. The list is filled after the server starts, so it has
    // to be complete before the first page is opened and stay unchanged afterwards.
    WebTestServer server([&forms](const WebTestServer::Request& request) {
        // Submissions are answered first. The relative action of case 6 leads to /login/welcome,
        // whose last part is no number and would make stoul throw, and case 0 would get its form
        // again instead of the thanks.
        if (request.method == "POST") return page("<title>Received</title>thanks");
        const std::string prefix = "/login/";
        if (request.path.rfind(prefix, 0) == 0) {
            // For /login/3 this gives 3, the place of the case's form in the list; a number beyond
            // the list gets the page titled Missing.
            const size_t n = std::stoul(request.path.substr(prefix.size()));
            if (n < forms.size()) return page(forms[n]);
        }
        return page("<title>Missing</title>");
    });
    ASSERT_TRUE(server.isRunning());
    const std::string port = std::to_string(server.port());
    // The port is part of each name, so all these hosts lead to the one server and differ in the
    // Host header alone.
    const std::string site = "app.localhost:" + port;
    const std::string elsewhere = "elsewhere.localhost:" + port;

    struct Case {
        std::string name;
        std::string pageURL;  // https: given as text, the only way to an https page without a trusted certificate
        std::string head;
        std::string action;
        bool filled;
        std::string receivedBy;  // the host the submission reaches
    };
    // The number put after this prefix must equal the row's place in the table, as the server
    // picks the form by it.
    const std::string page0 = "http://" + site + "/login/";
    // A form may send to the login's host or to a subdomain of it. The look-alike begins with the
    // login's full host name but ends in another, so comparing beginnings would wrongly accept it.
    // The https row names the right host but would send the password unencrypted. In the last row
    // the base element turns the harmless looking action steal into an address on the other host.
    const Case cases[] = {
        {"the same page", page0 + "0", "", page0 + "0", true, site},
        {"the same site", page0 + "1", "", "http://" + site + "/welcome", true, site},
        {"a subdomain", page0 + "2", "", "http://accounts." + site + "/welcome", true, "accounts." + site},
        {"another host", page0 + "3", "", "http://" + elsewhere + "/steal", false, elsewhere},
        {"a look-alike host", page0 + "4", "", "http://app.localhost." + elsewhere + "/steal", false,
         "app.localhost." + elsewhere},
        {"plain http from an https page", "https://" + site + "/login/5", "", "http://" + site + "/welcome", false,
         site},
        {"a relative action", page0 + "6", "", "welcome", true, site},
        {"an empty action", page0 + "7", "", "", true, site},
        {"a relative action under a base of another host", page0 + "8",
         "<base href='http://" + elsewhere + "/'>", "steal", false, elsewhere},
    };
    // Built in table order, so forms[i] is the page of cases[i]. The fields stand where
    // linkedWebItem's paths expect them: the login by its id, the password as the second input of
    // the first form.
    for (const auto& c : cases)
        forms.push_back("<head><title>Sign in</title>" + c.head + "</head><body><form method=post action='" + c.action +
                        "'><input name=user id=user><input type=password name=pw><input type=submit value=Go></form>"
                        "</body>");

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(linkedWebItem(c.pageURL, "secret-1"));
        if (c.pageURL.rfind("https:", 0) == 0) {
            // c refers to an element of the array, so the difference of the addresses is its
            // index, 5 for the https row. The form's text is then loaded under that https address,
            // since the server itself speaks plain HTTP.
            const size_t n = static_cast<size_t>(&c - cases);
            web()->loadHTMLStringBaseURL(forms[n], c.pageURL);
        }
        ASSERT_TRUE(waitForPage("Sign in"));
        // True in the refused cases too: the page belongs to the login's site, and the refusal
        // concerns the form's target.
        EXPECT_TRUE(browser->mayPutValuesIntoPage());
        EXPECT_EQ(value(0), c.filled ? "ann.home" : "");
        EXPECT_EQ(value(1), c.filled ? "secret-1" : "");
        if (!c.filled) {
            // Nor does the user's own put reach such a form.
            fields().at(1)->becomeFirstResponder();
            // The password field now has the focus, so the put requested next has a definite field
            // to go to and is refused because of the form, not for lack of a target.
            settle();
            browser->copyPasswordPressed();
            EXPECT_EQ(value(1), "");
        }

        // The form's button sends what the form holds, to where the form says.
        const size_t before = server.requests().size();
        runCommand("tap Go", 0);
        ASSERT_TRUE(waitForPage("Received"));
        const auto requests = server.requests();
        // The submission is the one new request, so the last entry is the one to examine.
        ASSERT_EQ(requests.size(), before + 1);
        const auto& sent = requests.back();
        // Looks the header up with at() only if it is there; a missing one then shows as a failed
        // comparison instead of an exception.
        EXPECT_EQ(sent.headers.count("host") ? sent.headers.at("host") : "", c.receivedBy);
        // A refused form can still be sent by the user; it goes out with its fields empty. The
        // values hold no characters that form encoding would change.
        EXPECT_EQ(sent.body, c.filled ? "user=ann.home&pw=secret-1" : "user=&pw=");
        close();
    }
}

TEST_F(PrivateViewControllerTest, CancelledLoadsNetworkLossAndUnreachableServers) {
    WebTestServer server([](const WebTestServer::Request&) { return page(kFormPage); });
    ASSERT_TRUE(server.isRunning());
    open(webItem(server.url("/login"), "ann.home", "secret"));
    ASSERT_TRUE(waitForPage("Sign in"));
    EXPECT_TRUE(browser->reloadButton()->isEnabled());

    // A cancelled load changes nothing.
    browser->webViewDidFailLoadWithError(*web(), platform::Error::withDescription("NSURLErrorDomain", -999, "cancelled"));
    // The delegate method was called directly while no load was running, so the page, both
    // messages and the refresh button must look just as before.
    EXPECT_FALSE(web()->isHidden());
    EXPECT_TRUE(browser->noInternetLabel()->isHidden());
    EXPECT_TRUE(browser->serverNotFoundPlaceHolder()->isHidden());
    EXPECT_TRUE(browser->reloadButton()->isEnabled());

    // The network goes: the page is hidden and the label says so; it comes back: the page reloads.
    const int asked = server.requestCount("/login");
    ASSERT_TRUE(platform::Reachability::setDeviceStatus(platform::NetworkStatus::NotReachable));
    // The change of network reaches the browser through a notification, so the test waits for the
    // label rather than checking at once.
    ASSERT_TRUE(settleUntil([&] { return !browser->noInternetLabel()->isHidden(); }));
    EXPECT_TRUE(web()->isHidden());
    EXPECT_EQ(browser->noInternetLabel()->text(), "No internet available");
    picture("no-internet.png");
    ASSERT_TRUE(platform::Reachability::setDeviceStatus(platform::NetworkStatus::ReachableViaWiFi));
    // The title is the same before and after, so the wait is for the page to be visible again; the
    // request count below then shows that it was fetched anew and not just uncovered.
    ASSERT_TRUE(settleUntil([&] { return !web()->isHidden(); }, kPumpTimeoutSeconds, 0.05));
    EXPECT_GT(server.requestCount("/login"), asked);
    EXPECT_TRUE(browser->noInternetLabel()->isHidden());
    close();

    // A server nobody answers for: the pass-through fails and names the address.
    std::string gone;
    {
        // The server lives for this block alone. Its address is kept while its end frees the port,
        // so nothing is left to answer there.
        WebTestServer finished([](const WebTestServer::Request&) { return page(""); });
        gone = finished.url("/login");
    }
    open(webItem(gone, "ann.home", "secret"));
    ASSERT_TRUE(settleUntil([&] { return !browser->serverNotFoundPlaceHolder()->isHidden(); }, kPumpTimeoutSeconds, 0.05));
    // The address in the message is the one the item holds, character for character.
    EXPECT_EQ(browser->serverNotFoundSubTitleLabel()->text(), "Kestrin can't open the url: " + gone);
    EXPECT_TRUE(web()->isHidden());
    EXPECT_TRUE(browser->loadingMessage()->isHidden());
    // The browser is left open here; TearDown dismisses it.
    picture("server-not-found.png");
}

TEST_F(PrivateViewControllerTest, AFailedPageSaysWhyAndRefreshTriesAgain) {
    // The page is too large until the site is told to mend it.
    std::atomic<bool> mended{false};
    // The flag is atomic because the handler may read it on the server's thread while the test
    // sets it.
    WebTestServer server([&mended](const WebTestServer::Request&) {
        if (mended.load()) return page(kFormPage);
        // 9 << 20 is 9,437,184 bytes of text, more than the browser agrees to show. The answer
        // itself is a normal, successful one, so the failure arises on the browser's side.
        return page("<title>Huge</title>" + std::string((9u << 20), 'x'));
    });
    ASSERT_TRUE(server.isRunning());
    // Nothing listens on a port held for the test: a server that is down.
    const ReservedLoopbackPort held;
    ASSERT_NE(held.port(), 0);
    const std::string down = "http://127.0.0.1:" + std::to_string(held.port()) + "/login";
    // An https address on a port that speaks plain HTTP: the connection is made, but the TLS
    // handshake fails.
    const std::string plainPort = "https://127.0.0.1:" + std::to_string(server.port()) + "/login";
    // The name also becomes part of the picture's file name, so it is written without spaces.
    struct Case {
        const char* name;
        std::string url;
        const char* title;
    };
    // The oversized page has to stay last, as its browser is the one that refreshes after the
    // loop, and its server is the one that can be mended.
    const Case cases[] = {
        {"server-down", down, "Kestrin can't connect to the server."},
        {"https-on-a-plain-port", plainPort, "Kestrin can't make a secure connection to the server."},
        {"page-too-large", server.url("/login"), "The page is too large to show."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(webItem(c.url, "ann.home", "secret"));
        ASSERT_TRUE(settleUntil([&] { return !browser->serverNotFoundPlaceHolder()->isHidden(); }, kPumpTimeoutSeconds,
                                0.05));
        EXPECT_EQ(browser->serverNotFoundTitleLabel()->text(), c.title);
        EXPECT_EQ(browser->serverNotFoundSubTitleLabel()->text(), "Kestrin can't open the url: " + c.url);
        // Refresh must stay usable though no page is shown, since it is the way out of the
        // failure.
        EXPECT_TRUE(browser->reloadButton()->isEnabled());
        picture(std::string("failed-") + c.name + ".png");
        // Closes every browser but that of the last row, which the refresh below still needs.
        if (&c != &cases[2]) close();
    }

    // Refresh once the site is mended: the page shows and the message goes.
    mended = true;
    browser->reloadButton()->performAction();
    // Checked without settling first: the loading message has to appear within the button's action
    // itself.
    EXPECT_FALSE(browser->loadingMessage()->isHidden());
    ASSERT_TRUE(waitForPage("Sign in"));
    EXPECT_TRUE(browser->serverNotFoundPlaceHolder()->isHidden());
    EXPECT_FALSE(web()->isHidden());
}

// The cookie store is shared by the process, so one left from before could identify the user to a
// site, and one set in the private browser could outlive it. Both ends of the browser's life are
// checked.
TEST_F(PrivateViewControllerTest, CookiesAreGoneWhenTheBrowserOpensAndWhenItCloses) {
    // Every answer sets the cookie, so any completed load leaves the store filled.
    WebTestServer server([](const WebTestServer::Request&) {
        auto answer = page(kFormPage);
        answer.headers["Set-Cookie"] = "session=abc; Path=/";
        return answer;
    });
    ASSERT_TRUE(server.isRunning());
    auto& cookies = platform::NSHTTPCookieStorage::sharedHTTPCookieStorage();
    // Loads a page through the engine without a browser, to have a cookie in the store before the
    // browser opens.
    platform::WebRequest before;
    before.url = server.url("/earlier");
    std::atomic<bool> cancelled{false};
    ASSERT_TRUE(platform::WebPageEngine::loadNow(before, cancelled, nullptr, nullptr));
    // Without a cookie present at this point, the empty store after opening would prove nothing.
    ASSERT_FALSE(cookies.cookies().empty());

    open(webItem(server.url("/login"), "ann.home", "secret"));
    // Read straight after opening, with no settling in between; the page's own answer would soon
    // fill the store again.
    EXPECT_TRUE(cookies.cookies().empty());
    ASSERT_TRUE(waitForPage("Sign in"));
    EXPECT_FALSE(cookies.cookies().empty());  // set while open
    close();
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_TRUE(cookies.cookies().empty());
}

// The panel's button acts as a switch: the first press shows the panel and the second hides it.
// While it is shown, the login and password in it are buttons that copy their values.
TEST_F(PrivateViewControllerTest, ThePanelShowsAndCopiesTheValues) {
    WebTestServer server([](const WebTestServer::Request&) { return page(kFormPage); });
    ASSERT_TRUE(server.isRunning());
    open(webItem(server.url("/login"), "ann.home", "s3cret!"));
    ASSERT_TRUE(waitForPage("Sign in"));
    auto panel = browser->cardSummaryPlaceHolder();
    EXPECT_TRUE(panel->isHidden());
    ASSERT_TRUE(browser->passwordButton()->isEnabled());
    browser->passwordButton()->performAction();
    settle();
    EXPECT_TRUE(browser->isLoginPasswordVisible());
    EXPECT_FALSE(panel->isHidden());
    // The password stands in the panel in readable form, as the title of the button that copies
    // it.
    EXPECT_EQ(panel->cardSummaryPassword()->currentTitle(), "s3cret!");
    picture("panel-down.png");
    // The password is pressed before the login, which gives the order of the expected list.
    panel->cardSummaryPassword()->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    panel->cardSummaryLogin()->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    EXPECT_EQ(copied, (std::vector<std::string>{"s3cret!", "ann.home"}));
    browser->passwordButton()->performAction();
    settle();
    EXPECT_FALSE(browser->isLoginPasswordVisible());
    EXPECT_TRUE(panel->isHidden());
    close();

    // Without a password the button is off and the panel says so.
    open(webItem(server.url("/login"), "", ""));
    ASSERT_TRUE(waitForPage("Sign in"));
    // The button is off and the panel stays closed, yet its titles are already set, so they can be
    // read while it is hidden.
    EXPECT_FALSE(browser->passwordButton()->isEnabled());
    EXPECT_EQ(browser->cardSummaryPlaceHolder()->cardSummaryPassword()->currentTitle(), "No Password");
    EXPECT_EQ(browser->cardSummaryPlaceHolder()->cardSummaryLogin()->currentTitle(), "No Login");
}

// The server refuses until it gets the right name and password. The first, anonymous request
// therefore leads to the dialog, and confirming it makes the load go on with what was typed.
TEST_F(PrivateViewControllerTest, AServerAskingForCredentialsGetsTheDialog) {
    WebTestServer server([](const WebTestServer::Request& request) {
        if (request.user == "ann" && request.password == "secret") return page("<title>Members</title>welcome");
        auto denied = page("<title>Denied</title>denied");
        denied.status = 401;
        // The realm makes the refusal a request for basic authentication; the browser has
        // something to answer with its dialog.
        denied.basicRealm = "Members";
        return denied;
    });
    ASSERT_TRUE(server.isRunning());
    // The item's login, ann.home, is not the name the server wants, so success shows that the
    // dialog's entry was used.
    open(webItem(server.url("/"), "ann.home", "secret"));
    std::shared_ptr<CredentialDialogViewController> dialog;
    // The lambda stores what it finds in dialog, captured by reference, so the dialog is at hand
    // once the wait succeeds.
    ASSERT_TRUE(settleUntil(
        [&] {
            dialog = std::dynamic_pointer_cast<CredentialDialogViewController>(
                browser->navigationController()->presentedViewController());
            return dialog != nullptr;
        },
        kPumpTimeoutSeconds, 0.05));
    EXPECT_EQ(dialog->persistenceSelector()->selectedSegmentIndex(), 1);  // "Temporary"
    picture("authentication-dialog.png");
    dialog->userField()->setText("ann");
    dialog->passwordField()->setText("secret");
    dialog->confirm();
    ASSERT_TRUE(waitForPage("Members"));
    EXPECT_FALSE(browser->navigationController()->presentedViewController());
    // The last request is the repeated one, and it carries the name typed into the dialog.
    EXPECT_EQ(server.requests().back().user, "ann");
}

// The action extension used from the browser's page, as a new user would:
// the browser plays the host. The page's preprocessing gives its address,
// the extension (its own program, over a device whose shared container the
// app side wrote) unlocks with the PIN and hands back the login picked, the
// finalize part fills the page, and a tap on the form's button signs in.
class ExtensionHost {
public:
    // Makes the folder that holds the extension's whole world: its device and cloud, the recipe
    // and the files passed to its program.
    explicit ExtensionHost(std::filesystem::path folder) : folder_(std::move(folder)) {
        std::filesystem::create_directories(folder_);
    }

    // The app side: a vault of the recipe's logins, written to the shared container.
    bool makeDevice(const std::string& recipe, std::string* output) {
        const auto file = folder_ / "logins.recipe";
        // The unnamed stream is destroyed at the end of the statement, which closes the file; the
        // program started next reads it in full.
        std::ofstream(file) << recipe;
        // Counts exit status 0 as success. Error output is merged into the normal output, so the
        // caller can print the reason for a failure.
        return ScriptRun::runCommandLine(environment() + ScriptRun::shellQuoted(KESTRIN_MAKE_VAULT_PROGRAM) +
                                             " --extension --recipe " + ScriptRun::shellQuoted(file.string()) + " 2>&1",
                                         output) == 0;
    }
    // The request of a page (its preprocessing results), the extension run
    // on the script, and its finalize argument ("" when none was written).
    std::string runExtension(const std::string& baseURI, const std::string& script, std::string* printed) {
        using platform::Value;
        // Builds the request from the inside out: the results lie under kResultsKey in an
        // attachment's item, the attachment in an input item, and that in the request's list.
        const Value results = Value::Dictionary{{"baseURI", baseURI}};
        const Value attachment = Value::Dictionary{{"typeIdentifier", "public.property-list"},
                                                   {"item", Value::Dictionary{{kResultsKey, results}}}};
        const Value request = Value::Dictionary{
            {"inputItems", Value::Array{Value::Dictionary{{"attachments", Value::Array{attachment}}}}}};
        const auto requestFile = folder_ / "request.plist";
        const auto scriptFile = folder_ / "host.script";
        const auto resultFile = folder_ / "result.json";
        // The same host runs the extension more than once. A result left from the run before would
        // otherwise pass for the answer of one that wrote none.
        std::filesystem::remove(resultFile);
        // An empty string stands for any failure: an unwritten request, an exit status other than
        // 0 or a missing result. The caller's comparison with the expected argument then fails.
        if (!platform::PropertyList::writeFile(request, requestFile, platform::PropertyList::Format::XML)) return "";
        std::ofstream(scriptFile) << script;
        const auto pictures = screenshotsFolder() / "ui-browser" / "extension";
        std::filesystem::create_directories(pictures);
        // The paths are quoted for the shell, so a folder name with spaces stays one argument.
        const int status = ScriptRun::runCommandLine(
            environment() + ScriptRun::shellQuoted(KESTRIN_EXTENSION_PROGRAM) + " --request " +
                ScriptRun::shellQuoted(requestFile.string()) + " --result " + ScriptRun::shellQuoted(resultFile.string()) +
                " --script " + ScriptRun::shellQuoted(scriptFile.string()) + " --screenshots " +
                ScriptRun::shellQuoted(pictures.string()) + " 2>&1",
            printed);
        if (status != 0 || !std::filesystem::exists(resultFile)) return "";
        return ScriptRun::readText(resultFile);
    }

private:
    static constexpr const char* kResultsKey = "NSExtensionJavaScriptPreprocessingResultsKey";
    // The extension's device is a folder of its own, not the one of this process.
    std::string environment() const {
        // Assignments in front of a command hold for that command alone, so this process keeps its
        // own device. The space at the end separates them from the program's name.
        return "KESTRIN_HOME=" + ScriptRun::shellQuoted((folder_ / "device").string()) +
               " KESTRIN_CLOUD=" + ScriptRun::shellQuoted((folder_ / "cloud").string()) + " ";
    }
    std::filesystem::path folder_;
};

// Takes a login from the extension's vault into the page in three steps: the page script reports
// the address, the separate program turns it and a chosen login into a JSON argument, and the
// script's finalize part writes that into the fields. The server then judges the submitted form.
TEST_F(PrivateViewControllerTest, TheActionExtensionFillsThePageAndTheFormSignsIn) {
    // By number the inputs are 0 the disabled one, 1 the e-mail, 2 the hidden token, 3 the
    // password and 4 the button. The disabled and hidden ones are there to be left alone.
    constexpr const char* kSignIn =
        "<title>Sign in</title><p>Members sign in</p><form method=post action=/welcome>"
        "<input name=former disabled><input type=email name=email id=mail><input type=hidden name=token value=t1>"
        "<input type=password name=pass id=pass><input type=submit value='Log in'></form>";
    WebTestServer server([](const WebTestServer::Request& request) {
        if (request.method == "POST" && request.path == "/welcome") {
            // The whole body is compared. A disabled field is not submitted, so the body begins
            // with email, whose @ is encoded as %40; a token changed by the fill would make the
            // sign-in fail.
            if (request.body == "email=ann%40example.org&token=t1&pass=Local-Pass-1")
                return page("<title>Welcome</title><p>Welcome back, ann.</p>");
            // This title differs from the one awaited, so a wrong fill ends in a failed wait for
            // Welcome.
            return page("<title>Sign in failed</title><p>Wrong login or password.</p>");
        }
        return page(kSignIn);
    });
    ASSERT_TRUE(server.isRunning());
    const std::string site = server.url("/login");
    // One login with the form's field names, one without (filled by type),
    // and one of another site.
    const std::string recipe = "category Web\n"
                               "login Local mail | ann@example.org | Local-Pass-1 | " + site + "\n"
                               "formnames email | pass\n"
                               "login Local plain | ann@example.org | Local-Pass-1 | " + site + "\n"
                               "login Forum | annb | Forum-Pass-3 | forum.test.org\n";
    ExtensionHost host(TestDevice::root() / "extension-host");
    std::string made;
    ASSERT_TRUE(host.makeDevice(recipe, &made)) << made;
    const std::string pageScript =
        ScriptRun::readText(platform::NSBundle::mainBundle().resourcePath() / "extension" / "KestrinPageScript.js");
    // An unreadable script would otherwise surface later as an odd failure inside the page.
    ASSERT_FALSE(pageScript.empty());

    struct Case {
        const char* name;
        const char* login;
        const char* argument;
    };
    // The argument carries a name for each value if the login has form names, and otherwise just
    // the type, by which the page script must find the fields itself. Both lead to the same two
    // fields.
    const Case cases[] = {
        {"with the form's field names", "Local mail",
         R"({"fields":[{"name":"email","value":"ann@example.org","type":"text"},)"
         R"({"name":"pass","value":"Local-Pass-1","type":"password"}]})"},
        {"without field names", "Local plain",
         R"({"fields":[{"value":"ann@example.org","type":"text"},{"value":"Local-Pass-1","type":"password"}]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The item has no login or password of its own, so whatever appears in the fields must
        // come from the extension.
        open(webItem(site, "", ""));
        ASSERT_TRUE(waitForPage("Sign in"));
        EXPECT_EQ(value(1), "");

        // The preprocessing part hands the extension the page's address.
        const std::string baseURI = web()->stringByEvaluatingJavaScriptFromString(
            pageScript + "\nvar kestrinResults = null;"
                         "ExtensionPreprocessingJS.run({completionFunction: function(r) { kestrinResults = r; }});"
                         "kestrinResults.baseURI");
        // The script above reads kestrinResults right after run(), so the page script has to call
        // its completion function before run() returns.
        ASSERT_EQ(baseURI, site);

        // The extension: the PIN, then the login; the page's site comes first.
        std::string printed;
        // The script enters the PIN, lets a second pass for the unlocking and then picks the login
        // by its name in the list.
        const std::string argument =
            host.runExtension(baseURI, std::string("tap 2\ntap 4\ntap 6\ntap 8\nadvance 1\ntap ") + c.login + "\n", &printed);
        // Both logins of this site are listed ahead of the one for another site, which shows that
        // the address in the request was used for the matching.
        EXPECT_NE(printed.find("| -- Matching current URL --\n| 1. Local mail  ann@example.org\n"
                               "| 2. Local plain  ann@example.org\n| -- Other web items --\n| 3. Forum  annb\n"),
                  std::string::npos)
            << printed;
        // Stops the test on a mismatch, because the argument is about to be run as part of a
        // script in the page.
        ASSERT_EQ(argument, c.argument) << printed;

        // The finalize part fills the page; the form's button signs in.
        web()->stringByEvaluatingJavaScriptFromString(pageScript + "\nExtensionPreprocessingJS.finalize(" + argument +
                                                      ");");
        EXPECT_EQ(value(0), "");  // disabled: passed over
        EXPECT_EQ(value(1), "ann@example.org");
        // Number 3, as the hidden token at 2 lies between the two filled fields.
        EXPECT_EQ(value(3), "Local-Pass-1");
        runCommand("tap Log in", 0);
        ASSERT_TRUE(waitForPage("Welcome"));
        EXPECT_NE(windowText().find("Welcome back, ann."), std::string::npos) << windowText();
        // Both cases end on the same page, so one picture is enough.
        if (&c == &cases[0]) picture("extension-welcome.png");
        close();
    }
}

}  // namespace
}  // namespace kestrin::test
