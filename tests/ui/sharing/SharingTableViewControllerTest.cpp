/*
 * Checks the sharing options screen on its two paths: opened from the form's options button, where
 * it only edits stored settings, and opened by a send attempt without a stored sender, where it
 * must also finish that send. A helper opens the form and takes one of the paths; the tests then
 * pick rows, type into the fields and read the defaults, the recorded sends and the top of the
 * flow. The stored defaults are what the form and the options share, so a change made here shows
 * on the form after going back.
 */
#include "ui/sharing/SharingTableViewController.h"

#include <gtest/gtest.h>

#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITextField.h"
#include "sharing/SharingItems.h"
#include "tests/ui/sharing/SharingFlowFixture.h"
#include "ui/sharing/SharingAvailableTimeViewController.h"
#include "ui/sharing/SharingCodeTableViewController.h"

namespace kestrin::test {
namespace {

class SharingTableViewControllerTest : public SharingFlowTest {
protected:
    // The options as the "Sharing options" button opens them, or from a send attempt.
    std::shared_ptr<SharingTableViewController> openOptions(bool fromSend) {
        // The send path leads here only while no sender mail is stored; with one, the form would
        // send at once. The recipient is typed first because the send button is disabled without a
        // valid address.
        show();
        if (fromSend) {
            type("ann@example.org");
            form->sendButton->performAction();
        } else {
            form->optionsButton->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
        }
        settle();
        auto options = std::dynamic_pointer_cast<SharingTableViewController>(flow->topViewController());
        // A helper that returns a value cannot use ASSERT, so a wrong top controller is reported
        // here and returned as null. Callers assert on the result before using it.
        EXPECT_TRUE(options);
        return options;
    }
    // Takes the section first, whereas indexPathForRow takes the row first.
    void select(SharingTableViewController& options, long section, long row) {
        options.tableViewDidSelectRowAtIndexPath(*options.tableView(),
                                                 platform::NSIndexPath::indexPathForRow(row, section));
        settle();
    }
    void typeInto(platform::UITextField& field, const std::string& text) {
        field.becomeFirstResponder();
        // The text goes in one char at a time, as from a keyboard, and is added to what the field
        // already holds. Text beyond ASCII would be split into single bytes.
        for (const char c : text) field.insertText(std::string(1, c));
        settle();
    }
};

TEST_F(SharingTableViewControllerTest, FromTheOptionsButtonThereIsNoSendAndAFreshInstallChecksLevelZero) {
    storeSender("me@example.org");
    auto options = openOptions(false);
    ASSERT_TRUE(options);
    EXPECT_FALSE(options->recipientMails);
    EXPECT_FALSE(options->navigationItem()->rightBarButtonItem());
    EXPECT_EQ(defaults->integerForKey(SharingItems::kSecurityLevelKey), 0);
    // A missing value also reads as 0, so the check above cannot tell a stored level from none.
    // This one proves that opening the screen wrote the level.
    EXPECT_TRUE(defaults->hasStoredValue(SharingItems::kSecurityLevelKey));
    EXPECT_EQ(options->securityAutomatic->accessoryType(), platform::UITableViewCellAccessoryType::Checkmark);
    EXPECT_EQ(options->securityManual->accessoryType(), platform::UITableViewCellAccessoryType::None);
    EXPECT_EQ(options->personnalMail->text(), "me@example.org");
    EXPECT_EQ(options->timeToLiveCell->textLabel()->text(), "Available for");
    EXPECT_EQ(options->timeToLiveCell->detailTextLabel()->text(), "24 hours");
    writePicture("sharing-options.png");
}

TEST_F(SharingTableViewControllerTest, ALevelPickedAndANameTypedStayStoredWithoutASend) {
    auto options = openOptions(false);
    ASSERT_TRUE(options);
    // Row 1 of section 2 is level one; the checkmark has to move there from the level zero row.
    select(*options, 2, 1);
    EXPECT_EQ(defaults->integerForKey(SharingItems::kSecurityLevelKey), 1);
    EXPECT_EQ(options->securityManual->accessoryType(), platform::UITableViewCellAccessoryType::Checkmark);
    EXPECT_EQ(options->securityAutomatic->accessoryType(), platform::UITableViewCellAccessoryType::None);
    typeInto(*options->senderName, "Ann");
    typeInto(*options->personnalMail, "me@example.org");
    // Editing of the mail ends here, before the stored values are read. There was no send, so they
    // must have been saved by the editing alone.
    options->personnalMail->resignFirstResponder();
    settle();
    EXPECT_EQ(defaults->stringForKey(SharingItems::kSenderNameKey), "Ann");
    EXPECT_EQ(defaults->stringForKey(SharingItems::kSenderMailKey), "me@example.org");
    // Back on the form, the stored mail turns "Next" into "Send".
    flow->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(form->sendButton->title(), "Send");
}

TEST_F(SharingTableViewControllerTest, ThePeriodRowOpensTheChooserAndShowsTheNewPeriodOnReturn) {
    auto options = openOptions(false);
    ASSERT_TRUE(options);
    select(*options, 1, 0);
    auto chooser = std::dynamic_pointer_cast<SharingAvailableTimeViewController>(flow->topViewController());
    ASSERT_TRUE(chooser);
    // Here the arguments mean row 0 of section 1, whose period is "10 minutes". The options screen
    // must read the period again when it returns, since its cell was filled before the choice.
    chooser->tableViewDidSelectRowAtIndexPath(*chooser->tableView(), platform::NSIndexPath::indexPathForRow(0, 1));
    flow->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(options->timeToLiveCell->detailTextLabel()->text(), "10 minutes");
}

TEST_F(SharingTableViewControllerTest, FromASendAttemptSendWaitsForAValidMailThenFinishesTheSend) {
    auto options = openOptions(true);
    ASSERT_TRUE(options);
    ASSERT_TRUE(options->sendButton);
    EXPECT_FALSE(options->sendButton->isEnabled());
    // "me@example" has no ending and is not valid. The second call adds ".org" to it, and the full
    // address enables the button.
    typeInto(*options->personnalMail, "me@example");
    EXPECT_FALSE(options->sendButton->isEnabled());
    typeInto(*options->personnalMail, ".org");
    EXPECT_TRUE(options->sendButton->isEnabled());
    writePicture("sharing-options-send.png");
    // Level one is chosen after the mail is typed and must still apply to this send, which is why
    // the body may not contain the key.
    select(*options, 2, 1);
    options->sendButton->performAction();
    settle();
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0].mails, std::vector<std::string>{"ann@example.org"});
    EXPECT_EQ(sends[0].body.find("482"), std::string::npos);
    // The field never gave up the focus, so the send itself must have seen to storing the mail.
    EXPECT_EQ(defaults->stringForKey(SharingItems::kSenderMailKey), "me@example.org");
    postSuccess("482913");
    auto code = std::dynamic_pointer_cast<SharingCodeTableViewController>(flow->topViewController());
    ASSERT_TRUE(code);
    EXPECT_EQ(code->password, "482913");
    EXPECT_EQ(code->validMail, std::vector<std::string>{"ann@example.org"});
    writePicture("sharing-access-code.png");
}

TEST_F(SharingTableViewControllerTest, AtLevelZeroTheOptionsEndOnTheSuccessAlert) {
    auto options = openOptions(true);
    ASSERT_TRUE(options);
    typeInto(*options->personnalMail, "me@example.org");
    options->sendButton->performAction();
    settle();
    ASSERT_EQ(sends.size(), 1u);
    // At level zero the key travels in the mail, here as a parameter of the link.
    EXPECT_NE(sends[0].body.find("&accessKey=482913"), std::string::npos);
    postSuccess("482913");
    // The options screen puts up its own alert on this path, and answering it must close the flow
    // with the same notifications as on the form.
    ASSERT_TRUE(options->alertView);
    EXPECT_EQ(options->alertView->message(), "Items successfully shared");
    options->alertView->actionTapped(options->alertView->actions().front());
    settle();
    EXPECT_EQ(posted, (std::vector<std::string>{SharingSendSteps::kStartItemSharing,
                                                SharingSendSteps::kCloseActivityView, SharingSendSteps::kEndItemSharing}));
}

}  // namespace
}  // namespace kestrin::test
