/*
 * Drives the sending form from an empty recipient field to the end of the flow, using the window,
 * stores and recorders of the shared fixture. A test first stores what the form depends on
 * (contacts, access, sender, security level), then opens the form, fills it in and presses its
 * buttons. Results are read from the recorded sends, alerts and posted notifications, and from
 * whichever controller is on top of the flow. No real mail service answers: once a send is
 * recorded, the test itself announces success or failure. Effects can arrive after the call that
 * causes them, so checks follow a settle or a bounded wait.
 */
#include "ui/sharing/SharingTableController.h"

#include <gtest/gtest.h>

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/addressbook/ABPeoplePickerListController.h"
#include "platform/uikit/addressbook/ABPeoplePickerNavigationController.h"
#include "settings/UIColor+util.h"
#include "sharing/SharingItems.h"
#include "tests/ui/sharing/SharingFlowFixture.h"
#include "ui/sharing/SharingCodeTableViewController.h"
#include "ui/sharing/SharingTableViewController.h"

namespace kestrin::test {
namespace {

using SharingTableControllerTest = SharingFlowTest;

// The pieces of the field's text shown in the navigation-bar blue.
std::vector<std::string> bluePieces(const platform::AutocompleteTextField& field) {
    // Gives one string per blue run, in text order, so two addresses come back as two pieces only
    // if the separator between them is not blue. A field without attributed text gives an empty
    // list, the same result as text with no blue in it.
    std::vector<std::string> blue;
    if (!field.attributedText()) return blue;
    for (const auto& run : field.attributedText()->runs()) {
        auto colour = run.attributes.find(platform::NSForegroundColorAttributeName);
        if (colour == run.attributes.end()) continue;
        // The cast throws std::bad_any_cast if the attribute holds anything but a UIColor, so a
        // wrongly typed colour fails the test instead of being passed over.
        if (std::any_cast<platform::UIColor>(colour->second) == util::ios7NavigationBarBlueColor())
            blue.push_back(field.attributedText()->string().substr(run.range.location, run.range.length));
    }
    return blue;
}

TEST_F(SharingTableControllerTest, RecipientsEnableSendAndShowTheAddressesAsTheyStandInBlue) {
    struct Case {
        const char* typed;
        bool enabled;
        std::vector<std::string> blue;
        const char* picture;
    };
    const Case cases[] = {
        {"", false, {}, "sending-form-empty.png"},
        {"ann@example.org,bob", true, {"ann@example.org"}, "sending-form-recipients.png"},
        // An ending of five letters, or of one, is no address.
        {"ann@example.museum", false, {}, nullptr},
        {"ann@example.c", false, {}, nullptr},
        // After a comma and a space the address is valid once trimmed but not blue as it stands.
        {"ann@example.org, bob@example.org", true, {"ann@example.org"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        show();
        type(c.typed);
        EXPECT_EQ(form->sendButton->isEnabled(), c.enabled);
        EXPECT_EQ(bluePieces(field()), c.blue);
        EXPECT_EQ(field().text(), c.typed);
        if (c.picture) writePicture(c.picture);
        // The next case opens its own form, so this one is taken down first and no text or button
        // state carries over.
        door->dismissViewControllerAnimated(false);
        settle();
    }
}

TEST_F(SharingTableControllerTest, TheFormTellsHowManyItemsAndReadsNextWithoutAStoredSender) {
    // Zero takes the singular "item" just as one does; the plural is checked with three.
    for (const auto& [count, prompt] : std::vector<std::pair<std::size_t, std::string>>{
             {0, "You are sending 0 item securely."},
             {1, "You are sending 1 item securely."},
             {3, "You are sending 3 items securely."}})
        EXPECT_EQ(SharingTableController::promptForCount(count), prompt);
    show(3);
    EXPECT_EQ(form->navigationItem()->prompt(), "You are sending 3 items securely.");
    // The button reads "Next" because no sender mail is stored here. With one stored it reads
    // "Send", as the level zero test checks.
    EXPECT_EQ(form->sendButton->title(), "Next");
    EXPECT_EQ(form->title(), "Secured Sharing");
    EXPECT_EQ(form->optionsButton->titleForState(platform::UIControlStateNormal), "Sharing options");
}

TEST_F(SharingTableControllerTest, CompletionComesFromTheAddressBookInItsOrderWithTheCaseAsTyped) {
    writeContacts(
        "BEGIN:VCARD\nFN:Zed\nEMAIL:zed@example.org\nEMAIL:ann.b@example.org\nEND:VCARD\n"
        "BEGIN:VCARD\nFN:Ann\nEMAIL:ann@example.org\nEMAIL:Ann.cap@example.org\nEND:VCARD\n");
    show();
    // The first request starts the read and offers nothing yet.
    type("a");
    EXPECT_EQ(field().autocompleteString(), "");
    // The read of the address book finishes later. Without this wait the completions below could
    // be asked of a list that is still unread, and come back empty.
    ASSERT_TRUE(settleUntil([&] { return contacts->emails().has_value(); }));
    struct Case {
        const char* text;
        const char* completion;
    };
    for (const auto& c : {Case{"an", "n.b@example.org"}, Case{"An", "n.cap@example.org"}, Case{"AN", ""},
                          Case{"zed@example.org, an", "n.b@example.org"}, Case{"zed@example.org,  ", ""},
                          Case{"", ""}, Case{"nobody", ""}}) {
        SCOPED_TRACE(c.text);
        field().setText(c.text);
        field().refreshAutocompleteText();
        EXPECT_EQ(field().autocompleteString(), c.completion);
    }
    // The loop leaves "nobody" in the field, so it is emptied for the typed letters to form the
    // whole entry.
    field().setText("");
    type("an");
    EXPECT_EQ(field().autocompleteString(), "n.b@example.org");
    writePicture("sending-form-completion.png");
    // Return accepts the completion and adds a comma; the field keeps the focus.
    field().insertText("\n");
    settle();
    EXPECT_EQ(field().text(), "ann.b@example.org,");
    EXPECT_TRUE(form->sendButton->isEnabled());
    EXPECT_EQ(bluePieces(field()), std::vector<std::string>{"ann.b@example.org"});
}

TEST_F(SharingTableControllerTest, WithAccessRefusedNoCompletionIsEverOffered) {
    writeContacts("BEGIN:VCARD\nEMAIL:ann@example.org\nEND:VCARD\n");
    ASSERT_TRUE(platform::ABAddressBook::setAuthorizationStatus(platform::ABAuthorizationStatus::Denied));
    show();
    for (const char* typed : {"a", "n"}) {
        // The log is emptied before each letter, otherwise the error of the first read would
        // satisfy the wait of the second pass and prove nothing about a second attempt.
        log->clear();
        type(typed);
        EXPECT_EQ(field().autocompleteString(), "");
        // Each request starts a new read, which fails and says so: the list stays unread.
        ASSERT_TRUE(settleUntil([&] { return log->holds("ERROR The access to the contacts is denied."); }));
        EXPECT_FALSE(contacts->emails().has_value());
    }
}

TEST_F(SharingTableControllerTest, APickedContactJoinsTheRecipientsOnce) {
    struct Case {
        const char* text;
        const char* after;
    };
    show();
    for (const auto& c : {Case{"", "a@x.org"}, Case{"b@x.org, ", "b@x.org, a@x.org"}, Case{"b@x.org,", "b@x.org,a@x.org"},
                          Case{"b@x.org", "b@x.org,a@x.org"}, Case{"b@x.org,  a@x.org ", "b@x.org,  a@x.org "},
                          Case{"A@x.org", "A@x.org,a@x.org"}}) {
        SCOPED_TRACE(c.text);
        field().setText(c.text);
        // The choice is handed straight to the form, without opening a picker.
        form->contactChooseWithMail("a@x.org");
        settle();
        EXPECT_EQ(field().text(), c.after);
    }
}

TEST_F(SharingTableControllerTest, TheContactButtonOpensThePickerOfAddressesEvenWithoutAccess) {
    writeContacts("BEGIN:VCARD\nFN:Ann Lee\nEMAIL:ann@example.org\nEMAIL:ann@home.org\nEND:VCARD\n");
    // Refused access blocks the completions, but the picker must still open and list the
    // addresses.
    ASSERT_TRUE(platform::ABAddressBook::setAuthorizationStatus(platform::ABAuthorizationStatus::Denied));
    show();
    type("bob@example.org");
    form->toCell->contactButton->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    settle();
    auto picker = std::dynamic_pointer_cast<platform::ABPeoplePickerNavigationController>(flow->presentedViewController());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->displayedProperties(), std::vector<int>{platform::kABPersonEmailProperty});
    // The picker has one row per address, not per person: Ann Lee alone fills two.
    ASSERT_EQ(picker->list()->rows().size(), 2u);
    writePicture("people-picker.png");
    picker->list()->tableViewDidSelectRowAtIndexPath(*picker->list()->tableView(), platform::NSIndexPath::indexPathForRow(1, 0));
    settle();
    EXPECT_FALSE(flow->presentedViewController());
    EXPECT_EQ(field().text(), "bob@example.org,ann@home.org");
    EXPECT_EQ(bluePieces(field()), (std::vector<std::string>{"bob@example.org", "ann@home.org"}));
}

TEST_F(SharingTableControllerTest, WithoutAStoredSenderNextOpensTheOptionsAndMakesNoKey) {
    show();
    type("ann@example.org");
    form->customMessage->setText("Hello");
    form->sendButton->performAction();
    settle();
    auto options = std::dynamic_pointer_cast<SharingTableViewController>(flow->topViewController());
    ASSERT_TRUE(options);
    // Nothing may be sent or prepared yet: the key stays empty and the start of sharing is not
    // announced. The recipients are handed to the options screen and the message goes into the
    // defaults, so neither is lost when the form is left.
    EXPECT_TRUE(sends.empty());
    EXPECT_TRUE(form->randomPassword.empty());
    EXPECT_EQ(options->recipientMails, std::optional(std::vector<std::string>{"ann@example.org"}));
    EXPECT_EQ(defaults->stringForKey(SharingSendSteps::kCustomMessageKey), "Hello");
    // Other notifications are allowed here, so the list is searched for this one instead of being
    // compared with an empty list.
    EXPECT_TRUE(std::find(posted.begin(), posted.end(), SharingSendSteps::kStartItemSharing) == posted.end());
}

TEST_F(SharingTableControllerTest, InvalidRecipientsStopTheSendAtTheServicesAlert) {
    storeSender("me@example.org");
    show();
    // This text enables the button, so the press really reaches the check that refuses "bob".
    type("ann@example.org,bob");
    form->sendButton->performAction();
    settle();
    EXPECT_EQ(alerts, std::vector<std::string>{"Email is incorrect or missing"});
    EXPECT_FALSE(form->validMail);
    EXPECT_TRUE(sends.empty());
    EXPECT_FALSE(form->isProgressing());
}

TEST_F(SharingTableControllerTest, AtLevelZeroTheKeyGoesInTheMailAndAnAlertEndsTheFlow) {
    storeSender("me@example.org");
    show();
    EXPECT_EQ(form->sendButton->title(), "Send");
    // The same address twice, once after a space, must become a single recipient.
    type("ann@example.org, ann@example.org");
    form->customMessage->setText("Tom & <Jerry>");
    form->sendButton->performAction();
    settle();
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0].mails, std::vector<std::string>{"ann@example.org"});
    EXPECT_EQ(sends[0].key, "482913");
    // The message is placed in an HTML body, so its markup characters must arrive escaped. The key
    // appears there in two groups, "482 913", while the recorded send holds it unbroken.
    EXPECT_NE(sends[0].body.find("Tom &amp; &lt;Jerry&gt;<br><br>"), std::string::npos);
    EXPECT_NE(sends[0].body.find("482 913"), std::string::npos);
    EXPECT_TRUE(form->isProgressing());
    // Cancel is taken away while the send runs; the failure test checks that it comes back.
    EXPECT_FALSE(form->navigationItem()->leftBarButtonItem());
    EXPECT_EQ(posted, std::vector<std::string>{SharingSendSteps::kStartItemSharing});
    sends[0].progress(0.5);
    settle();
    writePicture("sending-form-progress.png");
    postSuccess("482913");
    auto alert = alertOver(*flow);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Secured Sharing");
    EXPECT_EQ(alert->message(), "Items successfully shared");
    EXPECT_FALSE(form->isProgressing());
    writePicture("sending-form-success.png");
    // The flow stays open until the alert is answered. Only then are the closing of the view and
    // the end of sharing posted, in that order.
    alert->actionTapped(alert->actions().front());
    settle();
    EXPECT_EQ(posted, (std::vector<std::string>{SharingSendSteps::kStartItemSharing,
                                                SharingSendSteps::kCloseActivityView, SharingSendSteps::kEndItemSharing}));
    // The access key is never logged.
    EXPECT_FALSE(log->holds("482913"));
    // Both spellings are checked, since the grouped form used in the mail would slip past a search
    // for the plain one.
    EXPECT_FALSE(log->holds("482 913"));
}

TEST_F(SharingTableControllerTest, AtLevelOneTheKeyStaysOutAndTheAccessCodeScreenFollows) {
    storeSender("me@example.org", "Ann");
    defaults->setInteger(1, SharingItems::kSecurityLevelKey);
    show();
    type("bob@example.org");
    form->sendButton->performAction();
    settle();
    ASSERT_EQ(sends.size(), 1u);
    // Searching for "482" catches the key both as "482913" and as "482 913".
    EXPECT_EQ(sends[0].body.find("482"), std::string::npos);
    EXPECT_NE(sends[0].body.find("Ann will communicate the access key"), std::string::npos);
    postSuccess("482913");
    auto code = std::dynamic_pointer_cast<SharingCodeTableViewController>(flow->topViewController());
    ASSERT_TRUE(code);
    EXPECT_EQ(code->password, "482913");
    EXPECT_EQ(code->validMail, std::vector<std::string>{"bob@example.org"});
    // The items have already gone out, so there is no way back to the form from here.
    EXPECT_TRUE(code->navigationItem()->hidesBackButton());
}

TEST_F(SharingTableControllerTest, AFailedSendEndsTheFlow) {
    storeSender("me@example.org");
    show();
    type("bob@example.org");
    form->sendButton->performAction();
    settle();
    platform::NSNotificationCenter::defaultCenter().postNotificationName(SharingItems::kErrorWhileSharingItems);
    settle();
    // After a failure the end of sharing is posted before the view is closed, the reverse of the
    // order after a success.
    EXPECT_EQ(posted, (std::vector<std::string>{SharingSendSteps::kStartItemSharing, SharingSendSteps::kEndItemSharing,
                                                SharingSendSteps::kCloseActivityView}));
    EXPECT_FALSE(form->isProgressing());
    EXPECT_EQ(form->navigationItem()->leftBarButtonItem(), form->leftBarButtonItem);
}

TEST_F(SharingTableControllerTest, CancelClosesTheActivity) {
    show();
    form->leftBarButtonItem->performAction();
    settle();
    // No send was begun, so neither a start nor an end of sharing is posted.
    EXPECT_EQ(posted, std::vector<std::string>{SharingSendSteps::kCloseActivityView});
}

}  // namespace
}  // namespace kestrin::test
