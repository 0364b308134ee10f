/*
 * Drives the screen that shows an access key after items were shared, and checks how the key
 * leaves it by text message, mail or clipboard and how Done ends the flow. Most tests call show()
 * first, which presents the screen in a navigation controller over a plain door controller, then
 * press a button or call a delegate method, let settle() run the pending work, and read what is
 * presented. The last test builds its own stack instead, with a share sheet between door and
 * screen. Text and mail support are static platform switches shared by all tests, so the fixture
 * turns them back on after each one.
 */
#include "ui/sharing/SharingCodeTableViewController.h"

#include <gtest/gtest.h>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/MFMailComposeViewController.h"
#include "platform/uikit/MFMessageComposeViewController.h"
#include "platform/uikit/UIActivityViewController.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIPasteboard.h"
#include "settings/PasteBaordManager.h"
#include "settings/PasteBoardManagerItemIOS.h"
#include "tests/ui/sharing/SharingScreenFixture.h"
#include "ui/common/GeneralPasteBoardAccess.h"
#include "ui/sharing/CustomUIActivity.h"
#include "ui/sharing/SharingSendSteps.h"

namespace kestrin::test {
namespace {

// Holds the screen together with the window and door it stands on, and counts the end-of-sharing
// notifications in `ended`. The members stay empty until show(), or the test itself, fills them.
class SharingCodeTableViewControllerTest : public SharingScreenTest {
protected:
    void SetUp() override {
        SharingScreenTest::SetUp();
        // The callback captures this fixture, so TearDown has to remove the observer; left in the
        // process-wide center, it would count into a destroyed object.
        endings = platform::NSNotificationCenter::defaultCenter().addObserverForName(
            SharingSendSteps::kEndItemSharing, nullptr,
            [this](const platform::NSNotification&) { ++ended; });
    }
    void TearDown() override {
        platform::NSNotificationCenter::defaultCenter().removeObserver(endings);
        // These switches outlive the fixture. Without the reset, the test that turns them off
        // would leave later tests with disabled buttons.
        platform::MFMessageComposeViewController::setCanSendText(true);
        platform::MFMailComposeViewController::setCanSendMail(true);
        SharingScreenTest::TearDown();
    }

    // The screen as the sending form leaves it: in the modal flow over the door.
    std::shared_ptr<SharingCodeTableViewController> show() {
        screen = std::make_shared<SharingCodeTableViewController>(pasteBoard);
        // Six digits without a space: the label shows them as "482 913", while the message, the
        // mail and the clipboard carry "482913".
        screen->password = "482913";
        screen->validMail = {"ann@example.org", "bob@example.org"};
        door = std::make_shared<platform::UIViewController>();
        window = showInWindow(door);
        // The screen needs a navigation controller around it, because presented() and the alert
        // checks look there and not at the screen itself.
        door->presentViewController(std::make_shared<platform::UINavigationController>(screen), false);
        settle();
        return screen;
    }
    // What the flow presents over the screen (the screen presents through its navigation).
    std::shared_ptr<platform::UIViewController> presented() {
        // Valid only after the screen sits in a navigation controller. The result is null when
        // nothing is presented, which the tests use to see that a composer has closed.
        return screen->navigationController()->presentedViewController();
    }
    std::shared_ptr<platform::UIAlertController> shownAlert(platform::UIViewController& by) {
        // The cast gives null both when nothing is presented and when something other than an
        // alert is, so one ASSERT_TRUE covers both.
        return std::dynamic_pointer_cast<platform::UIAlertController>(by.presentedViewController());
    }

    // The same manager object goes to the screen in show(), so a clearing option set on it later
    // in a test is the one the screen works with.
    std::shared_ptr<PasteBaordManager> pasteBoard =
        std::make_shared<PasteBaordManager>(std::make_shared<GeneralPasteBoardAccess>());
    std::shared_ptr<SharingCodeTableViewController> screen;
    std::shared_ptr<platform::UIViewController> door;
    std::shared_ptr<platform::UIWindow> window;
    std::shared_ptr<platform::NotificationObserver> endings;
    // Done followed by the alert's "OK" brings this to 2, one posting for each.
    int ended = 0;
};

TEST_F(SharingCodeTableViewControllerTest, TheKeyShowsInTwoGroupsOfThreeWithEveryWayToHandItOver) {
    show();
    EXPECT_EQ(*screen->codeLabel->text(), "482 913");
    EXPECT_EQ(screen->navigationItem()->prompt(), "Items successfully shared");
    EXPECT_TRUE(screen->navigationItem()->hidesBackButton());
    for (const auto& button : {screen->smsButton, screen->mailButton, screen->clipboardButton})
        EXPECT_TRUE(button->isEnabled());
    writePicture("access-code.png");
}

TEST_F(SharingCodeTableViewControllerTest, ADeviceWithoutTextOrMailSaysSoOnDisabledButtons) {
    // Turned off before show(), so the screen is built on a device that already lacks both
    // services.
    platform::MFMessageComposeViewController::setCanSendText(false);
    platform::MFMailComposeViewController::setCanSendMail(false);
    show();
    EXPECT_EQ(screen->smsButton->titleForState(platform::UIControlStateNormal), "Your device doesn't support SMS");
    EXPECT_EQ(screen->mailButton->titleForState(platform::UIControlStateNormal), "Your device doesn't support mail");
    EXPECT_FALSE(screen->smsButton->isEnabled());
    EXPECT_FALSE(screen->mailButton->isEnabled());
    // Copying needs neither service, so this way to hand over the key remains.
    EXPECT_TRUE(screen->clipboardButton->isEnabled());
    writePicture("access-code-no-sms-no-mail.png");
}

TEST_F(SharingCodeTableViewControllerTest, TheTextMessageCarriesTheKeyWithoutRecipients) {
    show();
    screen->smsButton->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    settle();
    // A lambda and not a variable, because composers come and go in this test: each call looks up
    // what is presented at that moment.
    auto composer = [this] { return std::dynamic_pointer_cast<platform::MFMessageComposeViewController>(presented()); };
    ASSERT_TRUE(composer());
    EXPECT_EQ(composer()->body(), "Here is the Pin for the Kestrin items shared with you: 482913");
    // show() gave the screen two mail addresses, and neither may turn up as a recipient of the
    // text message.
    EXPECT_TRUE(composer()->recipients().empty());
    // A sent or cancelled message closes the composer without an alert; a failed one says so.
    for (const auto result : {platform::MessageComposeResult::Sent, platform::MessageComposeResult::Cancelled}) {
        // The test plays the system's part here and reports the result to the delegate method
        // itself.
        screen->messageComposeViewControllerDidFinishWithResult(*composer(), result);
        settle();
        EXPECT_FALSE(presented());
        // Opens the composer again, so each round, and the failed case after the loop, starts with
        // one on screen.
        screen->sendBySms();
        settle();
        ASSERT_TRUE(composer());
    }
    screen->messageComposeViewControllerDidFinishWithResult(*composer(), platform::MessageComposeResult::Failed);
    settle();
    // The alert hangs on the navigation controller, which was presenting the composer until the
    // failure closed it.
    auto alert = shownAlert(*screen->navigationController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Error");
    EXPECT_EQ(alert->message(), "Failed to send SMS");
}

TEST_F(SharingCodeTableViewControllerTest, TheMailGoesToTheRecipientsAsPlainText) {
    show();
    screen->mailButton->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    settle();
    auto composer = std::dynamic_pointer_cast<platform::MFMailComposeViewController>(presented());
    ASSERT_TRUE(composer);
    // Compares the whole list, so both addresses must arrive and in the same order.
    EXPECT_EQ(composer->mail().toRecipients, screen->validMail);
    EXPECT_EQ(composer->mail().subject, "Pin for Shared Kestrin items");
    EXPECT_EQ(composer->mail().body, "Here is the Pin for the Kestrin items shared with you: 482913");
    EXPECT_FALSE(composer->mail().bodyIsHTML);
    // The error's description is appended to the fixed text: "no connection" gives "Failed to send
    // email: no connection".
    screen->mailComposeControllerDidFinishWithResultError(
        *composer, platform::MFMailComposeResult::Failed,
        platform::Error::withDescription("MFMailComposeErrorDomain", 1, "no connection"));
    settle();
    auto alert = shownAlert(*screen->navigationController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Error");
    EXPECT_EQ(alert->message(), "Failed to send email: no connection");
}

TEST_F(SharingCodeTableViewControllerTest, TheCopyAlertFollowsTheClearingOption) {
    show();
    // The expected messages rely on the order of this list: the first option lasts until the app
    // is left, the last one forever, and the one at index 1 puts its own title into the message.
    const auto options = pasteBoard->availableValuesForiOS();
    const struct {
        std::shared_ptr<PasteBoardManagerItemIOS> option;
        std::string message;
    } cases[] = {
        {options.front(), "Password copy to clipboard until you leave Kestrin!"},
        {options.back(), "Password copy to clipboard for forever"},
        {options[1], "Password copy to clipboard for " + options[1]->title + " after closing Kestrin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option->title);
        pasteBoard->setCurrentPasteBoardItemIOS(*c.option);
        // Overwrites the key copied in the round before; otherwise the check below would pass even
        // if the button copied nothing.
        platform::UIPasteboard::generalPasteboard()->setString(std::string("something else"));
        screen->clipboardButton->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
        settle();
        EXPECT_EQ(platform::UIPasteboard::generalPasteboard()->string(), "482913");
        auto alert = shownAlert(*screen->navigationController());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "Success");
        EXPECT_EQ(alert->message(), c.message);
        if (c.option == options.back()) writePicture("access-code-copied.png");
        // Takes the alert away so that the next round finds its own alert and not this one.
        screen->navigationController()->dismissViewControllerAnimated(false);
        settle();
    }
}

TEST_F(SharingCodeTableViewControllerTest, DoneEndsTheSharingFlowUnderTheSuccessAlert) {
    show();
    run("tap Done");
    EXPECT_EQ(ended, 1);
    // The alert is looked up on the door and not on the navigation controller: by now the flow has
    // gone and the door presents the alert in its place.
    auto alert = shownAlert(*door);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert, screen->alertView);
    EXPECT_EQ(alert->title(), "Secured Sharing");
    EXPECT_EQ(alert->message(), "Items successfully shared");
    writePicture("access-code-done.png");
    run("tap OK");
    // The count includes the posting from Done, so "OK" adds exactly one more.
    EXPECT_EQ(ended, 2);
    EXPECT_FALSE(door->presentedViewController());
}

// The flow as the share sheet's secured sharing shows it: Done and the
// alert's "OK" end that activity too, so the sheet completes (the list leaves
// its selection) and nothing keeps the flow, its items or the sheet alive.
TEST_F(SharingCodeTableViewControllerTest, DoneEndsTheShareSheetActivityThatShowedTheFlow) {
    screen = std::make_shared<SharingCodeTableViewController>(pasteBoard);
    screen->password = "482913";
    auto activity = std::make_shared<CustomUIActivity>();
    activity->myActivityType = "kestrin.test.securedFlow";
    activity->myActivityTitle = "Secured Flow";
    // The activity keeps the block below. A strong pointer captured there would hold the screen
    // for as long as the activity lives, and the expiry checks at the end could not tell a leak
    // from the test's own reference.
    std::weak_ptr<SharingCodeTableViewController> shownScreen = screen;
    activity->viewControllerActivityBlock = [shownScreen](const CustomUIActivity::Items&,
                                                          const CustomUIActivity::ItemICs&) {
        // lock() yields the screen only while the fixture's `screen` still owns it, which is why
        // that member is reset after the flow has been shown and not before.
        return std::make_shared<platform::UINavigationController>(shownScreen.lock());
    };
    auto sheet = std::make_shared<platform::UIActivityViewController>(
        std::vector<std::any>{}, std::vector<std::shared_ptr<platform::UIActivity>>{activity});
    activity->setSheet(sheet);
    std::optional<std::string> finishedType;
    bool completed = false;
    // Writes to locals of this test by reference, so the sheet must complete before the test
    // returns; the checks after "OK" depend on that.
    sheet->completionWithItemsHandler = [&](const std::optional<std::string>& type, bool done,
                                            const std::vector<std::any>&, const std::optional<platform::Error>&) {
        finishedType = type;
        completed = done;
    };
    door = std::make_shared<platform::UIViewController>();
    window = showInWindow(door);
    door->presentViewController(sheet, false);
    settle();
    run("tap Secured Flow");
    ASSERT_TRUE(screen->navigationController());
    // Choosing the activity replaces the sheet: the door now presents the flow's navigation
    // controller directly.
    ASSERT_EQ(door->presentedViewController(), screen->navigationController());

    run("tap Done");
    ASSERT_TRUE(shownAlert(*door));
    // From here the test keeps only weak pointers. Whatever is still alive is held by the flow
    // itself, and "OK" has to let go of it.
    std::weak_ptr<CustomUIActivity> shownActivity = activity;
    std::weak_ptr<platform::UIActivityViewController> shownSheet = sheet;
    activity.reset();
    sheet.reset();
    screen.reset();
    run("tap OK");
    // The handler must receive the type of the activity that was chosen together with done set to
    // true; a cancelled sheet would leave `completed` false.
    EXPECT_EQ(finishedType, "kestrin.test.securedFlow");
    EXPECT_TRUE(completed);
    EXPECT_FALSE(door->presentedViewController());
    EXPECT_TRUE(shownScreen.expired());
    EXPECT_TRUE(shownActivity.expired());
    EXPECT_TRUE(shownSheet.expired());
}

}  // namespace
}  // namespace kestrin::test
