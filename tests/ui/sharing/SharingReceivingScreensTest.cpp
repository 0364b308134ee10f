/*
 * Walks through receiving a share: a check whether it is still there, then a screen for the access
 * key, then the import. A fake receiver stands behind the storyboard, so nothing moves until a
 * test answers the check with answer() or posts the result of an import as a notification. Each
 * step is followed by settle(), after which the tests read the top screen, the alert over it and
 * the names of the posted notifications. Tests of the key screen enter through keyScreen(), which
 * has already answered the check.
 */
#include <gtest/gtest.h>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIPasteboard.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITextField.h"
#include "sharing/SharingItems.h"
#include "tests/ui/sharing/FakeSharingReceiver.h"
#include "tests/ui/sharing/SharingScreenFixture.h"
#include "ui/sharing/SharingCheckImportViewController.h"
#include "ui/sharing/SharingImportStoryboard.h"
#include "ui/sharing/SharingImportViewController.h"
#include "ui/sharing/SharingSendSteps.h"

namespace kestrin::test {
namespace {

using Check = SharingReceiver::ShareCheck;

// The receiving flow presented over a door as the app presents it, with a
// pending share whose check and import the test answers.
class SharingReceivingScreensTest : public SharingScreenTest {
protected:
    void SetUp() override {
        SharingScreenTest::SetUp();
        // The storyboard hands this receiver to the screens it creates, so it must be registered
        // before present(). A test that swaps the receiver has to register again.
        SharingImportStoryboard::registerStoryboard(receiver, [] { return nullptr; });
        for (const char* name : {SharingSendSteps::kStartItemSharing,
                                 SharingSendSteps::kEndItemSharing}) {
            observers.push_back(platform::NSNotificationCenter::defaultCenter().addObserverForName(
                name, nullptr, [this](const platform::NSNotification& note) { posted.push_back(note.name); }));
        }
    }
    void TearDown() override {
        observers.clear();
        window.reset();
        SharingScreenTest::TearDown();
    }

    // The check screen in its navigation controller over the door.
    void present() {
        door = std::make_shared<platform::UIViewController>();
        window = showInWindow(door);
        // Created through the storyboard and not directly, so that the screen comes connected to
        // the registered receiver.
        auto check = platform::UIStoryboard::storyboardWithName(SharingImportStoryboard::kStoryboardName)
                         ->instantiateViewControllerWithIdentifier(SharingImportStoryboard::kCheckImportIdentifier);
        navigation = std::make_shared<platform::UINavigationController>(check);
        door->presentViewController(navigation, false);
        settle();
    }
    // The flow up to the access-key screen, its check answered "available".
    std::shared_ptr<SharingImportViewController> keyScreen() {
        // The order matters: presenting starts the check, and only then is there something to
        // answer. The result is null if the flow did not reach the key screen, so callers assert
        // on it.
        present();
        receiver->answer(Check::Available);
        settle();
        return std::dynamic_pointer_cast<SharingImportViewController>(navigation->topViewController());
    }
    std::shared_ptr<platform::UIAlertController> alertOver(const std::shared_ptr<platform::UIViewController>& screen) {
        auto shown = screen->presentedViewController();
        // An alert shown from a screen inside a navigation controller may be held by that
        // controller, so it is looked up there when the screen itself presents nothing.
        if (!shown && screen->navigationController()) shown = screen->navigationController()->presentedViewController();
        return std::dynamic_pointer_cast<platform::UIAlertController>(shown);
    }
    // Stops at the first action with this title. A missing title marks the test as failed but lets
    // it run on, so the checks that follow are reported too.
    static void tapAction(platform::UIAlertController& alert, const std::string& title) {
        for (const auto& action : alert.actions()) {
            if (action->title() == title) return alert.actionTapped(action);
        }
        ADD_FAILURE() << "no action " << title;
    }
    static void typeKey(SharingImportViewController& screen, const std::string& digits) {
        // Digit by digit, because the six-place rule applies to every insertion: typing "1234567"
        // this way ends as "123457".
        for (const char digit : digits) screen.password->insertText(std::string(1, digit));
    }
    bool wasPosted(const std::string& name) const {
        return std::find(posted.begin(), posted.end(), name) != posted.end();
    }

    std::shared_ptr<FakeSharingReceiver> receiver = std::make_shared<FakeSharingReceiver>();
    std::shared_ptr<platform::UIViewController> door;
    std::shared_ptr<platform::UINavigationController> navigation;
    std::shared_ptr<platform::UIWindow> window;
    std::vector<std::shared_ptr<platform::NotificationObserver>> observers;
    std::vector<std::string> posted;
};

TEST_F(SharingReceivingScreensTest, TheCheckWaitsWithoutHoldingTheMainThreadThenGoesOnToTheKey) {
    present();
    auto check = std::dynamic_pointer_cast<SharingCheckImportViewController>(navigation->topViewController());
    ASSERT_TRUE(check);
    // The check is under way and the screen shows that it waits.
    EXPECT_TRUE(check->isChecking());
    // The check must be pending and single here, as answer() below responds to it.
    ASSERT_EQ(receiver->checks.size(), 1u);
    // The screen's whole text is printed on failure, to show what stood there instead of the
    // waiting text.
    EXPECT_NE(screenText().find(SharingCheckImportViewController::kWaitingText), std::string::npos) << screenText();
    writePicture("sharing-check-waiting.png");
    receiver->answer(Check::Available);
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<SharingImportViewController>(navigation->topViewController()));
}

TEST_F(SharingReceivingScreensTest, AShareThatCannotBeReadOrIsGoneEndsTheFlowOnOK) {
    struct Case {
        Check answer;
        const char* message;
        std::vector<std::string> buttons;
    };
    // An unreachable service may answer later, so that case offers "Retry" as well; a share that
    // is gone leaves only "OK".
    const std::vector<Case> cases = {
        {Check::Unreachable, SharingCheckImportViewController::kUnreachableMessage, {"OK", "Retry"}},
        {Check::NotAvailable, SharingCheckImportViewController::kNotAvailableMessage, {"OK"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // "OK" drops the pending share, so the second case needs a fresh receiver, and the
        // storyboard has to be told about it.
        receiver = std::make_shared<FakeSharingReceiver>();
        SharingImportStoryboard::registerStoryboard(receiver, [] { return nullptr; });
        // Without this, the end notification from the first case would satisfy the check in the
        // second.
        posted.clear();
        present();
        auto check = navigation->topViewController();
        receiver->answer(c.answer);
        settle();
        auto alert = alertOver(check);
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), SharingCheckImportViewController::kErrorTitle);
        EXPECT_EQ(alert->message(), c.message);
        std::vector<std::string> buttons;
        // An action without a title is listed as an empty string, so it shows up in the comparison
        // and is not skipped.
        for (const auto& action : alert->actions()) buttons.push_back(action->title().value_or(""));
        EXPECT_EQ(buttons, c.buttons);
        if (c.answer == Check::Unreachable) writePicture("sharing-check-unreachable.png");
        tapAction(*alert, "OK");
        settle();
        EXPECT_TRUE(wasPosted(SharingSendSteps::kEndItemSharing));
        // "OK" gives up the share as well as closing the screens, unlike "Retry", which keeps it
        // pending.
        EXPECT_FALSE(receiver->hasPendingShare());
        EXPECT_FALSE(door->presentedViewController());
    }
}

TEST_F(SharingReceivingScreensTest, RetryChecksTheShareAgain) {
    present();
    auto check = navigation->topViewController();
    receiver->answer(Check::Unreachable);
    settle();
    auto alert = alertOver(check);
    ASSERT_TRUE(alert);
    tapAction(*alert, "Retry");
    settle();
    // The first check has been answered, so the single entry is the one that "Retry" started.
    ASSERT_EQ(receiver->checks.size(), 1u);
    receiver->answer(Check::Available);
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<SharingImportViewController>(navigation->topViewController()));
    EXPECT_TRUE(receiver->hasPendingShare());
}

TEST_F(SharingReceivingScreensTest, TypedKeysKeepSixPlacesAndEnableImportAtSixOnly) {
    struct Case {
        std::string typed;
        std::string field;
        std::string display;
        bool importEnabled;
    };
    // The display always has six places: each typed digit fills one and "#" stands for the rest,
    // so "12345" becomes "1 2 3 4 5 #". Import is possible only when no "#" is left.
    const std::vector<Case> cases = {
        {"", "", "# # # # # #", false},
        {"12345", "12345", "1 2 3 4 5 #", false},
        {"123456", "123456", "1 2 3 4 5 6", true},
        // A seventh digit takes the sixth place.
        {"1234567", "123457", "1 2 3 4 5 7", true},
    };
    auto screen = keyScreen();
    ASSERT_TRUE(screen);
    // The keyboard is up at once, since this key has to be typed; a key from the link leaves the
    // field unfocused.
    EXPECT_TRUE(screen->password->isFirstResponder());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        screen->password->setText(std::string());
        // Setting text from code sends no editing event in UIKit, so the handler is called by hand
        // to bring the display and the button in line with the emptied field. In the first case
        // nothing is typed, and this call alone produces the six "#".
        screen->textEdit();
        typeKey(*screen, c.typed);
        settle();
        EXPECT_EQ(screen->password->text(), c.field);
        EXPECT_EQ(screen->displayPassword->text(), c.display);
        EXPECT_EQ(screen->importButtonItem->isEnabled(), c.importEnabled);
    }
    writePicture("sharing-key-typed.png");
}

TEST_F(SharingReceivingScreensTest, APastedKeyTakesItsFirstSixDigitsAndLeavesThePasteboardEmpty) {
    struct Case {
        std::string pasted;
        std::string field;
    };
    // Only digits count: "12 34-56 78" holds 12345678, of which the first six stay. This differs
    // from typing, where a further digit replaces the sixth. The order of the cases matters,
    // because the last one expects the "98" left by the one before.
    const std::vector<Case> cases = {
        {"12 34-56 78", "123456"},
        {"key: 9-8", "98"},
        // Nothing to take: the field keeps what it had.
        {"no digits here", "98"},
    };
    auto screen = keyScreen();
    ASSERT_TRUE(screen);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted);
        platform::UIPasteboard::generalPasteboard()->setString(c.pasted);
        screen->pasteButtonPressed();
        EXPECT_EQ(screen->password->text(), c.field);
        // The key must not stay behind for others to paste, so the pasteboard is emptied even when
        // no digit was found. A missing string and an empty one both count as empty.
        EXPECT_EQ(platform::UIPasteboard::generalPasteboard()->string().value_or(""), "");
    }
    EXPECT_TRUE(receiver->importedKeys.empty()) << "a paste does not start the import";
}

TEST_F(SharingReceivingScreensTest, AWrongKeyShowsTheNoticeAndLeavesTheScreenReadyForAnotherTry) {
    auto screen = keyScreen();
    ASSERT_TRUE(screen);
    typeKey(*screen, "111111");
    screen->importButtonItem->performAction();
    settle();
    EXPECT_EQ(receiver->importedKeys, std::vector<std::string>{"111111"});
    EXPECT_TRUE(wasPosted(SharingSendSteps::kStartItemSharing));
    // While the import runs there is no cancel button; it returns once the notice has been
    // confirmed.
    EXPECT_FALSE(screen->navigationItem()->leftBarButtonItem());
    // The fake receiver only records the key, so the test posts the verdict that a real import
    // would give.
    platform::NSNotificationCenter::defaultCenter().postNotificationName(SharingItems::kWrongPasswordSharingItems);
    settle();
    auto alert = alertOver(screen);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Notice");
    EXPECT_EQ(alert->message(), "The Encryption Key is invalid.");
    writePicture("sharing-key-invalid.png");
    tapAction(*alert, "OK");
    settle();
    // "OK" clears the field and the display, so the next try starts from nothing, while the
    // pending share checked below is kept for it.
    EXPECT_EQ(screen->password->text(), "");
    EXPECT_EQ(screen->displayPassword->text(), "# # # # # #");
    EXPECT_EQ(screen->navigationItem()->leftBarButtonItem(), screen->leftBarButtonItem);
    EXPECT_FALSE(screen->isProgressing());
    EXPECT_TRUE(receiver->hasPendingShare());
    // Cancelling after a wrong key ends the sharing flow.
    posted.clear();
    // The recorded names were emptied just before, so the end notification found below can only
    // come from this cancel.
    screen->leftBarButtonItem->performAction();
    settle();
    EXPECT_TRUE(wasPosted(SharingSendSteps::kEndItemSharing));
    EXPECT_FALSE(door->presentedViewController());
}

TEST_F(SharingReceivingScreensTest, TheWrongKeyNoticeSaysHowManyMoreWrongKeysDestroyTheItems) {
    auto screen = keyScreen();
    ASSERT_TRUE(screen);
    struct Case {
        std::optional<int> left;
        std::string message;
        const char* picture;
    };
    // The number decides the wording: 4 gives "4 more wrong Encryption Keys", 1 is spelled "one
    // more wrong Encryption Key", and with no number known the second line is left out.
    const std::vector<Case> cases = {
        {4, "The Encryption Key is invalid.\nThe shared items will be destroyed after 4 more wrong Encryption Keys.",
         "sharing-key-invalid-4-left.png"},
        {1, "The Encryption Key is invalid.\nThe shared items will be destroyed after one more wrong Encryption Key.",
         "sharing-key-invalid-1-left.png"},
        {std::nullopt, "The Encryption Key is invalid.", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Set before the import, so the count is in place when the notice is put together. All
        // cases run on one screen, which each "OK" makes ready again.
        receiver->keysLeft = c.left;
        typeKey(*screen, "111111");
        screen->importButtonItem->performAction();
        settle();
        platform::NSNotificationCenter::defaultCenter().postNotificationName(SharingItems::kWrongPasswordSharingItems);
        settle();
        auto alert = alertOver(screen);
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "Notice");
        EXPECT_EQ(alert->message(), c.message);
        if (c.picture) writePicture(c.picture);
        tapAction(*alert, "OK");
        settle();
        EXPECT_EQ(screen->password->text(), "");
    }
}

TEST_F(SharingReceivingScreensTest, AKeyFromTheLinkIsImportedWithoutTyping) {
    // Must be set before the flow is shown, as the key screen comes up with the key already filled
    // in.
    receiver->pin = "654321";
    auto screen = keyScreen();
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->password->isFirstResponder());
    // One row instead of the two on the typed-key screen: with a key at hand there is nothing to
    // paste.
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(1), 1);
    EXPECT_EQ(screen->displayPassword->text(), "6 5 4 3 2 1");
    writePicture("sharing-key-from-link.png");
    // The plain settle() in keyScreen() does not reach the automatic import, so the key can be
    // seen first. Waiting for the screen's own delay constant then lets it start.
    EXPECT_TRUE(receiver->importedKeys.empty());
    settle(SharingImportViewController::kAutomaticImportDelay);
    EXPECT_EQ(receiver->importedKeys, std::vector<std::string>{"654321"});
    // The import button starts no second import.
    screen->importButtonItem->performAction();
    // Still one entry: the automatic import has already used the key, and the button must not send
    // it again.
    EXPECT_EQ(receiver->importedKeys.size(), 1u);
}

TEST_F(SharingReceivingScreensTest, ATypedKeyScreenHasTheKeyAndThePasteRows) {
    auto screen = keyScreen();
    ASSERT_TRUE(screen);
    // The first section is empty when the key is to be typed; the key and paste rows both belong
    // to the second.
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(1), 2);
    EXPECT_NE(screenText().find(SharingImportViewController::kPasteTitle), std::string::npos) << screenText();
}

}  // namespace
}  // namespace kestrin::test
