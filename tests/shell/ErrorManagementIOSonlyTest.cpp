/*
 * Raises the app's error alerts and bug-report mail over a window whose root is a plain "Home"
 * controller, and checks what is shown and what is kept afterwards. Errors go in through
 * ErrorManagement or ErrorManagementIOSonly; the alert on screen is then read and answered with a
 * "tap" command. The last error, its call stack and the current controller live in a shared
 * instance, while the mail switch and outbox are static, so the fixture puts them back to a known
 * state before each test.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "platform/terminal/TerminalPresenter.h"
#include "platform/uikit/MFMailComposeViewController.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "shell/ErrorManagementIOSonly.h"
#include "store/ErrorManagement.h"
#include "tests/shell/ShellScreenTestCase.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "tests/support/MainQueueFixture.h"
#include "tests/support/TestPaths.h"
#include "ui/common/UIWindow+Utils.h"

namespace kestrin::test {

// The app's alerts in a window, driven through the terminal presenter;
// pictures go to "screenshots/shell".
class ErrorManagementIOSonlyTest : public ShellScreenTestCase {
protected:
    // The shared instance is dropped before install(), so the handlers start without an error kept
    // from an earlier test.
    void SetUp() override {
        UIKitTestCase::SetUp();
        ErrorManagementIOSonly::resetSharedInstance();
        ErrorManagementIOSonly::install();
        // TearDown leaves this static switch as it is, so a test that turned mail off would
        // otherwise pass that on to the next one.
        platform::MFMailComposeViewController::setCanSendMail(true);
        platform::MFMailComposeViewController::clearSentMails();
        root = std::make_shared<platform::UIViewController>();
        root->setTitle(std::string("Home"));
        window = showInWindow(root);
        settle(1);
    }
    // Undoes SetUp roughly in reverse; the base class comes last, when the fixture has already let
    // go of its window and controller.
    void TearDown() override {
        ErrorManagementIOSonly::uninstall();
        ErrorManagementIOSonly::resetSharedInstance();
        platform::MFMailComposeViewController::clearSentMails();
        window.reset();
        root.reset();
        UIKitTestCase::TearDown();
    }


    // The tests compare it with Utils::topViewController() to tell that an alert or a composer has
    // gone.
    std::shared_ptr<platform::UIViewController> root;
    std::shared_ptr<platform::UIWindow> window;
};

TEST_F(ErrorManagementIOSonlyTest, FixedAndPlainAlertsShowTheirTexts) {
    struct Case {
        const char* name;
        std::function<void()> show;
        std::string title, message;
        std::vector<std::string> buttons;
    };
    const std::vector<Case> cases = {
        {"critical error in a context",
         [] {
             // The context and the error's description are joined with " : ", so "save DB" and
             // "the disk is full" give "save DB : the disk is full".
             ErrorManagement::displayCriticalError(platform::Error::withDescription("Test", 3, "the disk is full"),
                                                   "save DB");
         },
         "Unexpected Error", "save DB : the disk is full", {"Dismiss"}},
        {"notice, verbatim", [] { ErrorManagementIOSonly::promptMessage("OK"); }, "Notice", "OK", {"OK"}},
        {"no mail", [] { ErrorManagementIOSonly::displayErrorNoMailAvailable(); }, "Error",
         "This device cannot send emails. Please set up an account.", {"OK"}},
        {"warning", [] { ErrorManagementIOSonly::raiseWarningPreventingCurrentAction(); }, "Warning",
         "This operation cannot be completed because of other action in progress. Try later", {"OK"}},
    };
    // The rows share one window, so each alert must be dismissed before the next row raises its
    // own.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        settle(1);
        auto alert = shownAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title().value_or(""), c.title);
        EXPECT_EQ(alert->message().value_or(""), c.message);
        EXPECT_EQ(buttons(*alert), c.buttons);
        if (std::string(c.name) == "critical error in a context") screenshot("error-alert");
        command("tap " + c.buttons.front());
        // With root on top again, the next row's shownAlert() cannot pick up this row's alert.
        EXPECT_EQ(Utils::topViewController(), root);
    }
    // A critical error is never offered as a report, and nothing is kept for one.
    EXPECT_FALSE(ErrorManagementIOSonly::sharedInstance()->lastErrorMessage());
}

TEST_F(ErrorManagementIOSonlyTest, ACriticalMessageWithAScreenOnTopOffersAReportAndKeepsItEscaped) {
    // Unlike displayCriticalError in the test above, this call leads to the offer of a report. The
    // message holds all four characters that the kept text must escape.
    ErrorManagement::displayCriticalErrorMessage(std::string("Store <main> & \"backup\" failed"));
    settle(1);
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title().value_or(""), "Kestrin support");
    EXPECT_EQ(alert->message().value_or(""), ErrorManagementIOSonly::kSupportMessage);
    EXPECT_EQ(buttons(*alert), (std::vector<std::string>{"Report Bug", "Don't want to help"}));
    screenshot("bug-report-alert");

    auto shared = ErrorManagementIOSonly::sharedInstance();
    // The screen that was on top when the error came is remembered as the place to open the mail
    // from.
    EXPECT_EQ(shared->currentController(), root);
    // The title and the message are joined by a real line break, while the message's own markup
    // characters are escaped.
    EXPECT_EQ(shared->lastErrorMessage().value_or(""),
              "Unexpected Error<br/>Store &lt;main&gt; &amp; &quot;backup&quot; failed");
    ASSERT_TRUE(shared->lastCallStack());
    // A raw '<' in a frame ahead of the first line break would be found earlier than "<br/>", and
    // the two positions would differ.
    EXPECT_EQ(shared->lastCallStack()->find('<', 0), shared->lastCallStack()->find("<br/>"))
        << "every frame is escaped; the only markup is the line breaks";

    // Declining keeps the error for a report opened later.
    command("tap Don't want to help");
    EXPECT_EQ(Utils::topViewController(), root);
    EXPECT_TRUE(platform::MFMailComposeViewController::sentMails().empty());
    EXPECT_TRUE(shared->lastErrorMessage());
}

TEST_F(ErrorManagementIOSonlyTest, ReportBugOpensTheMailWhoseSendingWritesItToTheOutbox) {
    ErrorManagement::displayCriticalErrorMessage(std::string("Sync <stopped>"));
    settle(1);
    command("tap Report Bug");
    // The cast gives null for an alert still presented on root, so the wait ends only once the
    // composer itself is there.
    ASSERT_TRUE(waitFor([&] {
        return std::dynamic_pointer_cast<platform::MFMailComposeViewController>(root->presentedViewController()) !=
               nullptr;
    }));
    auto composer = std::dynamic_pointer_cast<platform::MFMailComposeViewController>(root->presentedViewController());
    const auto& mail = composer->mail();
    EXPECT_EQ(mail.subject, "Report Bug for Kestrin");
    EXPECT_EQ(mail.toRecipients, std::vector<std::string>{ErrorManagementIOSonly::kSupportAddress});
    EXPECT_TRUE(mail.bodyIsHTML);
    EXPECT_TRUE(mail.attachments.empty()) << "not a beta: no log goes along";
    EXPECT_NE(mail.body.find("<b>Additional information:</b>"), std::string::npos);
    EXPECT_NE(mail.body.find("Unexpected Error<br/>Sync &lt;stopped&gt;"), std::string::npos);
    // The raw text must be absent as well, since the body is HTML and would take "<stopped>" for a
    // tag.
    EXPECT_EQ(mail.body.find("Sync <stopped>"), std::string::npos);

    composer->userSent();
    // The current controller is cleared when the report is over, so the outbox and the kept error
    // are checked only after that.
    ASSERT_TRUE(waitFor([&] { return !ErrorManagementIOSonly::sharedInstance()->currentController(); }));
    ASSERT_EQ(platform::MFMailComposeViewController::sentMails().size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(platform::MFMailComposeViewController::sentMails()[0].file));
    // Sending forgets the error and its call stack, whereas declining the offer keeps the error.
    EXPECT_FALSE(ErrorManagementIOSonly::sharedInstance()->lastErrorMessage());
    EXPECT_FALSE(ErrorManagementIOSonly::sharedInstance()->lastCallStack());
    EXPECT_EQ(Utils::topViewController(), root);
}

TEST_F(ErrorManagementIOSonlyTest, AReportFromAScreenWithoutAnErrorHasNoAdditionalInformation) {
    // No error was raised in this test and SetUp dropped the old instance, so the body has nothing
    // to add.
    ErrorManagementIOSonly::reportABugfromViewController(root);
    ASSERT_TRUE(waitFor([&] { return root->presentedViewController() != nullptr; }));
    auto composer = std::dynamic_pointer_cast<platform::MFMailComposeViewController>(root->presentedViewController());
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->mail().body.find("Additional information"), std::string::npos);
    composer->userCancelled();
    ASSERT_TRUE(waitFor([&] { return root->presentedViewController() == nullptr; }));
    EXPECT_TRUE(platform::MFMailComposeViewController::sentMails().empty());
}

TEST_F(ErrorManagementIOSonlyTest, WithoutMailOrOffTheMainThreadOnlyThePlainAlertShows) {
    // Mail stays off for the rest of this test, the worker's error included.
    platform::MFMailComposeViewController::setCanSendMail(false);
    ErrorManagementIOSonly::reportABugfromViewController(root);
    settle(1);
    ASSERT_TRUE(shownAlert());
    EXPECT_EQ(shownAlert()->title().value_or(""), "Error");
    command("tap OK");

    std::thread worker([] { ErrorManagement::displayCriticalErrorMessage(std::string("from a worker")); });
    // The main thread is blocked here until the worker ends, so the call must return without
    // waiting for its alert to be shown; the alert is awaited afterwards.
    worker.join();
    ASSERT_TRUE(waitFor([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(shownAlert()->title().value_or(""), "Unexpected Error");
    EXPECT_EQ(shownAlert()->message().value_or(""), "from a worker");
    command("tap Dismiss");

    // A silent error shows nothing.
    ErrorManagement::silentCriticalError(platform::Error("Test", 1), "quiet");
    // Gives an alert raised by mistake the time to appear before the top controller is checked.
    settle(1);
    EXPECT_EQ(Utils::topViewController(), root);
}

}  // namespace kestrin::test
