/*
 * Drives the export flow from its item summary to the screen where the backup key is chosen. The
 * tests write item counts and sizes straight into the first screen and call its handlers, then
 * read labels, alerts and the navigation stack. Next either raises an alert or pushes the key
 * screen, depending on how many items remain after exclusion. The key screen is reached the same
 * way and is then fed pairs of key and confirmation.
 */
#include "ui/backup/BackupCreateZip.h"
#include "ui/backup/BackupExportInitialTableViewController.h"
#include "ui/backup/BackupExportStoryboard.h"
#include "platform/foundation/UnicodeText.h"
#include "platform/graphics/NSAttributedString.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITextField.h"
#include "tests/ui/backup/BackupScreenFixture.h"

namespace kestrin::test {
namespace {

// The first screen of the export flow in a navigation controller over the host.
class BackupExportFlowTest : public BackupScreenTest {
protected:
    // The storyboard is registered before the first screen is requested. If that screen is
    // missing, the fatal failure here keeps GoogleTest from running the test body with a null
    // pointer.
    void SetUp() override {
        BackupScreenTest::SetUp();
        BackupExportStoryboard::registerStoryboard();
        first = BackupExportInitialTableViewController::controller();
        ASSERT_TRUE(first);
        navigation = std::make_shared<platform::UINavigationController>(first);
        host->presentViewController(navigation, false);
        settle(1);
    }

    // Alerts of this flow are looked up on the navigation controller, not on the host, whose
    // presented controller is the navigation controller itself.
    std::shared_ptr<platform::UIAlertController> alert() const {
        return std::dynamic_pointer_cast<platform::UIAlertController>(navigation->presentedViewController());
    }

    // Tests set its counts and sizes directly, so no stored items are needed.
    std::shared_ptr<BackupExportInitialTableViewController> first;
    std::shared_ptr<platform::UINavigationController> navigation;
};

TEST_F(BackupExportFlowTest, NextRefusesAnEmptyVaultAndAVaultWhollyExcluded) {
    struct Case {
        int64_t initial;
        int64_t excluded;
        const char* message;  // none: the key screen follows
    };
    // With 3 items and 3 excluded nothing is left, while 3 and 1 leave two. The case that goes on
    // stands last because it pushes the key screen, and the refused cases expect a stack of one.
    for (const auto& c : {Case{0, 0, BackupExportInitialTableViewController::kNoDataMessage},
                          Case{3, 3, BackupExportInitialTableViewController::kAllExcludedMessage},
                          Case{3, 1, nullptr}}) {
        SCOPED_TRACE(std::to_string(c.initial) + "/" + std::to_string(c.excluded));
        first->initialItemsCount = c.initial;
        first->excludedItemsCount = c.excluded;
        first->nextButtonPressed();
        settle(1);
        if (c.message) {
            ASSERT_TRUE(alert());
            EXPECT_FALSE(alert()->title());
            EXPECT_EQ(alert()->message(), c.message);
            run("tap OK");
            settle(1);
            // A refusal must leave the first screen alone on the stack, even after the alert is
            // closed.
            EXPECT_EQ(navigation->viewControllers().size(), 1u);
        } else {
            EXPECT_FALSE(alert());
            EXPECT_TRUE(std::dynamic_pointer_cast<BackupCreateZip>(navigation->topViewController()));
        }
    }
}

TEST_F(BackupExportFlowTest, TheSummaryBoldsItsCountPhraseAndTheDetailSaysNone) {
    first->initialItemsCount = 12;
    first->initialItemsSize = 2048;
    first->excludedItemsCount = 2;
    first->excludedItemsSize = 1024;
    const auto summary = first->exportedDataExplanationMessage();
    // The summary shows what remains: 12 - 2 = 10 items and 2048 - 1024 = 1024 bytes, which reads
    // as 1.0 KB.
    EXPECT_EQ(summary.string(), "10 items (1.0 KB)\nwill be backed up");
    const auto bold = summary.attributeAtIndex(platform::NSFontAttributeName, 0);
    ASSERT_TRUE(bold.has_value());
    EXPECT_TRUE(std::any_cast<platform::UIFont>(bold).bold);
    EXPECT_EQ(std::any_cast<platform::UIFont>(bold).pointSize, 17);
    // "10 items" is eight characters long, so index 8 is the first position after the phrase and
    // must carry no font of its own.
    EXPECT_FALSE(summary.attributeAtIndex(platform::NSFontAttributeName, std::string("10 items").size()).has_value());
    // The label on screen keeps the bold phrase once the table has shown it.
    first->updateSummaryMessage();
    settle(1);
    const auto shown = first->summaryLabel()->attributedText();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->string(), summary.string());
    const auto shownBold = shown->attributeAtIndex(platform::NSFontAttributeName, 0);
    ASSERT_TRUE(shownBold.has_value());
    EXPECT_TRUE(std::any_cast<platform::UIFont>(shownBold).bold);
    first->updateExcludedItemsDetailMessage();
    EXPECT_EQ(first->excludedDataDetailLabel()->text(), "2 items (1.0 KB)");
    // Only the count is cleared and the excluded size stays at 1024, so "None" has to follow from
    // the count alone.
    first->excludedItemsCount = 0;
    first->updateExcludedItemsDetailMessage();
    EXPECT_EQ(first->excludedDataDetailLabel()->text(), "None");
}

TEST_F(BackupExportFlowTest, TheKeyPairEnablesCreateAndTheStrengthFollowsTheKey) {
    first->initialItemsCount = 1;
    // One item with none excluded is enough for Next to push the key screen.
    first->nextButtonPressed();
    settle(1);
    auto keys = std::dynamic_pointer_cast<BackupCreateZip>(navigation->topViewController());
    ASSERT_TRUE(keys);
    EXPECT_EQ(keys->securityLevel()->text(), "-");
    EXPECT_FALSE(keys->confirmationButton()->isEnabled());
    struct Step {
        const char* key;
        const char* confirmation;
        bool enabled;
    };
    // The second pair differs only in the case of its last letter, so the comparison must be
    // case-sensitive. The last pair is equal but empty and must switch the button off again after
    // the third had enabled it.
    for (const auto& step : {Step{"a", "", false}, Step{"Tr0ub4dor&3-horse", "Tr0ub4dor&3-horsE", false},
                             Step{"Tr0ub4dor&3-horse", "Tr0ub4dor&3-horse", true}, Step{"", "", false}}) {
        SCOPED_TRACE(std::string(step.key) + "/" + step.confirmation);
        keys->keyTextField()->setText(step.key);
        // The handler is called by hand after each setText, key first and confirmation second, so
        // the state checked below reflects both fields.
        keys->textDidChanged(*keys->keyTextField());
        keys->confirmKeyTextField()->setText(step.confirmation);
        keys->textDidChanged(*keys->confirmKeyTextField());
        EXPECT_EQ(keys->confirmationButton()->isEnabled(), step.enabled);
        const std::string level = keys->securityLevel()->text().value_or("");
        if (std::string(step.key).empty()) {
            EXPECT_EQ(level, "-");
        } else {
            EXPECT_NE(level, "-");
            // A level that equals its own uppercase form is already in capitals. The wording of
            // the level is left open.
            EXPECT_EQ(level, platform::unicode::uppercase(level));
        }
    }
    // Return in the key field with a confirmation that differs moves on; in the
    // confirmation field it says why nothing starts.
    keys->keyTextField()->setText("abc");
    keys->confirmKeyTextField()->setText("abd");
    // From the key field a mismatch is not reported yet, since the user may still be about to
    // correct the confirmation.
    EXPECT_FALSE(keys->textFieldShouldReturn(*keys->keyTextField()));
    EXPECT_FALSE(navigation->presentedViewController());
    EXPECT_FALSE(keys->textFieldShouldReturn(*keys->confirmKeyTextField()));
    settle(1);
    EXPECT_NE(screenText().find(BackupCreateZip::kMismatchMessage), std::string::npos) << screenText();
}

}  // namespace
}  // namespace kestrin::test
