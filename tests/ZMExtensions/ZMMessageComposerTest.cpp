/*
 * Checks the composer that opens phone calls, social apps, web sites, mail and messages, and shows
 * alerts for what cannot be done. The fixture marks the app schemes as openable, and a test
 * switches one off to reach the other path, where a profile opens in a web screen presented on
 * root_. What went to the system is read from the list of opened addresses, and what stayed in the
 * app from root_'s presented controller. The address check and the percent encoding are also
 * tested by themselves.
 */
#include "ZMExtensions/ZMMessageComposer.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ZMExtensions/URLEncoding.h"
#include "ZMExtensions/ZMWebViewController.h"
#include "ZMUITestCase.h"
#include "platform/foundation/PercentCodec.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIAppearance.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationBar.h"

namespace {

using platform::UIApplication;
using zm::ZMMessageComposer;

class ZMMessageComposerTest : public zm::test::ZMUITestCase {
protected:
    void SetUp() override {
        ZMUITestCase::SetUp();
        root_ = std::make_shared<platform::UIViewController>();
        window_ = showInWindow(root_);
        composer_ = std::make_shared<ZMMessageComposer>();
        // Starts with all four schemes openable, so a test needs to change only the one it is
        // about.
        for (const char* scheme : {"telprompt", "fb", "twitter", "instagram"}) app()->setCanOpenURLScheme(scheme, true);
    }

    static std::shared_ptr<UIApplication> app() { return UIApplication::sharedApplication(); }
    static std::vector<std::string> opened() { return app()->openedURLs(); }

    std::shared_ptr<zm::ZMWebViewController> presentedWebScreen() const {
        // The web screen sits inside a navigation controller. Either cast may fail, and the result
        // is then null, which the callers assert on.
        auto nav = std::dynamic_pointer_cast<platform::UINavigationController>(root_->presentedViewController());
        return nav ? std::dynamic_pointer_cast<zm::ZMWebViewController>(nav->topViewController()) : nullptr;
    }

    std::shared_ptr<platform::UIViewController> root_;
    std::shared_ptr<platform::UIWindow> window_;
    std::shared_ptr<ZMMessageComposer> composer_;
};

TEST_F(ZMMessageComposerTest, CallsOpenTelpromptAndABadNumberOpensNothing) {
    EXPECT_TRUE(composer_->canMakeACall());
    composer_->makeACallTo("112");
    // The space makes the address invalid, so nothing is opened and the list keeps its one entry
    // for 112.
    composer_->makeACallTo("11 2");
    EXPECT_EQ(opened(), std::vector<std::string>{"telprompt://112"});
    app()->setCanOpenURLScheme("telprompt", false);
    EXPECT_FALSE(composer_->canMakeACall());
}

TEST_F(ZMMessageComposerTest, ProfilesOpenTheAppWithTheNameEncoded) {
    composer_->showTwitterAccount("abc", *root_);
    composer_->showFacebookAccount("jane.doe", *root_);
    // The "&" and "=" become %26 and %3D; left as they are, they would start a second query item
    // named c.
    composer_->showInstagramAccount("a b&c=d", *root_);
    // Here "?", "#" and "/" become %3F, %23 and %2F while the dots stay, so the whole name remains
    // one query value.
    composer_->showTwitterAccount("x?y#z/../w", *root_);
    EXPECT_EQ(opened(), (std::vector<std::string>{"twitter://user?screen_name=abc", "fb://profile/jane.doe",
                                                  "instagram://user?username=a%20b%26c%3Dd",
                                                  "twitter://user?screen_name=x%3Fy%23z%2F..%2Fw"}));
    EXPECT_FALSE(root_->presentedViewController());
}

TEST_F(ZMMessageComposerTest, WithoutTheAppTheProfileOpensInTheWebScreen) {
    app()->setCanOpenURLScheme("twitter", false);
    composer_->showTwitterAccount("abc", *root_);
    settle();
    EXPECT_TRUE(opened().empty());
    auto screen = presentedWebScreen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), "Twitter");
    EXPECT_EQ(screen->url, "https://twitter.com/abc");

    // The first web screen must be gone before the second can be presented on the same controller.
    root_->dismissViewControllerAnimated(false);
    settle();
    app()->setCanOpenURLScheme("instagram", false);
    composer_->showInstagramAccount("../../evil?x=1", *root_);
    settle();
    screen = presentedWebScreen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), "Instagram");
    // Each slash in the name is encoded, so the name stays one path segment, and its encoded "?"
    // starts no query.
    EXPECT_EQ(screen->url, "https://www.instagram.com/..%2F..%2Fevil%3Fx%3D1");
}

TEST_F(ZMMessageComposerTest, AppLinksIgnoreTheirArgument) {
    composer_->showFacebookApp("anything at all");
    composer_->showTwitterApp("");
    composer_->showInstagramApp("x");
    EXPECT_EQ(opened(), (std::vector<std::string>{"fb://", "twitter://", "instagram://"}));
}

TEST_F(ZMMessageComposerTest, WebSitesOpenOnlyWhenValid) {
    composer_->showWebSite("https://example.com/a?b=c");
    composer_->showWebSite("https://example.com/a b");
    composer_->showWebSite("");
    // The space in the second address and the empty text of the third fail the address check, so
    // just the first is opened.
    EXPECT_EQ(opened(), std::vector<std::string>{"https://example.com/a?b=c"});
}

TEST_F(ZMMessageComposerTest, MailComposerIsPreparedAndDismissedWhateverTheResult) {
    platform::UIAppearance::forClass("UINavigationBar").set("tintColor", platform::UIColor::redColor());
    auto mail = composer_->mailComposeViewController({"a@example.com", "b@example.com"}, "Subject",
                                                     "<b>not html</b>");
    EXPECT_EQ(mail->mail().toRecipients, (std::vector<std::string>{"a@example.com", "b@example.com"}));
    EXPECT_EQ(mail->mail().subject, "Subject");
    EXPECT_EQ(mail->mail().body, "<b>not html</b>");
    EXPECT_FALSE(mail->mail().bodyIsHTML);
    EXPECT_EQ(mail->navigationBar()->tintColor(), platform::UIColor::redColor());
    // The composer is the delegate, so it is told of the cancel below and dismisses the screen;
    // the test itself never does.
    EXPECT_EQ(mail->mailComposeDelegate(), composer_);

    root_->presentViewController(mail, false);
    settle();
    mail->userCancelled();
    settle();
    EXPECT_FALSE(root_->presentedViewController());
    // Appearance values are shared by the whole process, so the red tint would otherwise reach
    // later tests.
    platform::UIAppearance::reset();
}

TEST_F(ZMMessageComposerTest, MessageComposerIsPreparedAndDismissed) {
    auto message = composer_->messageComposeViewController({"+33 6 00 00 00 00"}, "Hello");
    EXPECT_EQ(message->recipients(), std::vector<std::string>{"+33 6 00 00 00 00"});
    EXPECT_EQ(message->body(), "Hello");
    EXPECT_EQ(message->messageComposeDelegate(), composer_);
    root_->presentViewController(message, false);
    settle();
    // Sending ends as cancelling does for mail: the delegate is told and the screen goes away.
    message->userSent();
    settle();
    EXPECT_FALSE(root_->presentedViewController());
}

TEST_F(ZMMessageComposerTest, ErrorAlertsHaveTheirTextsAndOneOK) {
    struct Case {
        std::function<void()> show;
        std::string title, message;
    };
    const std::vector<Case> cases = {
        {[&] { composer_->showCannotMakeACallErrorAlert(*root_); }, "Could Not Make a call",
         "Your device could'nt make a call."},
        {[&] { composer_->showSendMailErrorAlert(*root_); }, "Could Not Send Email",
         "Your device could not send e-mail.  Please check e-mail configuration and try again."},
        {[&] { composer_->showMessageErrorAlert(*root_); }, "Could not send a message",
         "Your device could not send a message.  Please check your message configuration and try again."},
        {[&] { composer_->showMessageErrorAppNotInstall("Twitter", *root_); }, "Could not open Twitter",
         "This application is not install"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        c.show();
        auto alert = std::dynamic_pointer_cast<platform::UIAlertController>(root_->presentedViewController());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), c.title);
        EXPECT_EQ(alert->message(), c.message);
        ASSERT_EQ(alert->actions().size(), 1u);
        alert->actionTapped(alert->actions().front());
        // The old alert has to be dismissed before the next case, which would otherwise find it
        // still presented on root_.
        settle();
    }
}

TEST_F(ZMMessageComposerTest, InstallationQuestionHasYesThenNo) {
    composer_->showMessageErrorAppNotInstallProposeInstallation(*root_, "Instagram");
    auto alert = std::dynamic_pointer_cast<platform::UIAlertController>(root_->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Could not open Instagram");
    EXPECT_EQ(alert->message(), "This application is not install, do you want to install it ?");
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0]->title(), "common.yes");
    EXPECT_EQ(alert->actions()[0]->style(), platform::UIAlertActionStyle::Default);
    EXPECT_EQ(alert->actions()[1]->title(), "common.no");
    EXPECT_EQ(alert->actions()[1]->style(), platform::UIAlertActionStyle::Cancel);
    // Capture starts before the tap and is read after settle, since the printed line is the only
    // effect of the Yes action that is checked here.
    testing::internal::CaptureStdout();
    alert->actionTapped(alert->actions()[0]);
    settle();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Yes Pressed\n");
}

TEST_F(ZMMessageComposerTest, ASubclassDecidesWhetherTheAppIsInstalled) {
    // SetUp left the "fb" scheme openable, so the base class would open the app; the override
    // alone sends the profile to the web screen.
    struct NoFacebook : ZMMessageComposer {
        bool facebookAppIsInstalled() override { return false; }
    };
    auto composer = std::make_shared<NoFacebook>();
    composer->showFacebookAccount("someone", *root_);
    settle();
    EXPECT_TRUE(opened().empty());
    auto screen = presentedWebScreen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), "Facebook");
    EXPECT_EQ(screen->url, "https://www.facebook.com/someone");
}

TEST(URLEncodingTest, ValidAddresses) {
    const struct {
        const char* text;
        bool valid;
    } rows[] = {{"telprompt://112", true},     {"fb://", true},          {"https://a.b/c?d=e&f=%20", true},
                {"telprompt://11 2", false},   {"", false},              {"://x", false},
                {"1http://x", false},          {"https://a/%2", false},  {"https://a/%zz", false},
                {"https://a/\xc3\xa9", false}, {"https://a/b\nc", false}, {"mailto:a@b.c", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(zm::isValidURL(row.text), row.valid);
    }
    // Letters and "-", "_", "." and "~" stay as they are; the space gives %20, the slash %2F, and
    // the two bytes of the accented letter give %C3%A9.
    EXPECT_EQ(platform::PercentCodec::encode("a-b_c.d~e f/\xc3\xa9"), "a-b_c.d~e%20f%2F%C3%A9");
}

}  // namespace
