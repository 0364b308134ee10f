// The item detail in a window, driven through the terminal front end: masked
// and revealed secrets that stay so, copying, notes, the model notifications
// and the lock.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include "ui/browser/DisplayPasswordViewController.h"
#include "common/DoorNotifications.h"
#include "items/CategoryInteractionController.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIMenuController.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITextView.h"
#include "store/ContextObject+FileChanges.h"
#include "tests/ui/edit/ItemDetailFixture.h"
#include "ui/edit/ItemNotesViewController.h"
#include "ui/edit/ItemReadModeAction.h"

namespace kestrin::test {
namespace {

// Opens an item's detail over the `list` controller and drives it by typed commands such as "tap
// Show", by direct calls and by posted notifications, then checks the rows, the text on the window
// and the presented controllers. Rows are looked up by field name, often again after a change, so
// that the check sees the row now on screen. Where state must outlive the session, a test keeps
// the item's ID, relaunches and reads the item anew. bullets() builds the expected mask from
// U+2022, which takes three bytes in UTF-8: bullets(2) holds two characters in six bytes.
std::string bullets(size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += "\u2022";
    return text;
}

TEST_F(ItemDetailTest, APasswordShowsOneBulletPerCharacterAndTheOtherFieldsInClear) {
    auto detail = open(login);
    auto password = rowNamed(*detail, "Password");
    ASSERT_TRUE(password);
    // size() counts bytes, so this equals the number of characters only while kPassword is plain
    // ASCII.
    EXPECT_EQ(password->subtitleField()->text(), bullets(std::string(kPassword).size()));
    EXPECT_TRUE(password->isSecured());
    EXPECT_TRUE(password->isSecureMode());
    EXPECT_EQ(rowNamed(*detail, "Username")->subtitleField()->text(), "jdoe");
    const std::string screen = windowText();
    // Searches the text of the whole window, so a password showing through some other label fails
    // here too.
    EXPECT_EQ(screen.find(kPassword), std::string::npos) << screen;
    EXPECT_NE(screen.find("Show"), std::string::npos) << screen;
    writeScreen("detail-masked.png");
}

TEST_F(ItemDetailTest, ARevealedPasswordStaysRevealedOverCloseReopenAndRelaunchAndMaskingSticksToo) {
    auto detail = open(login);
    runCommand("tap Show", 0);
    auto password = rowNamed(*detail, "Password");
    EXPECT_EQ(password->subtitleField()->text(), kPassword);
    EXPECT_FALSE(password->isSecureMode());
    EXPECT_NE(windowText().find("Hide"), std::string::npos) << windowText();
    writeScreen("detail-revealed.png");

    closeDetail();
    detail = open(login);
    EXPECT_EQ(rowNamed(*detail, "Password")->subtitleField()->text(), kPassword);
    closeDetail();

    // The ID is copied while the item still exists. Both pointers are then dropped before the
    // relaunch, so the test carries no object of the old session into the new one.
    const std::string id = *login->itemID();
    login.reset();
    detail.reset();
    relaunch();
    detail = open(reread(id));
    EXPECT_EQ(rowNamed(*detail, "Password")->subtitleField()->text(), kPassword);
    runCommand("tap Hide", 0);
    EXPECT_EQ(rowNamed(*detail, "Password")->subtitleField()->text(), bullets(std::string(kPassword).size()));
    closeDetail();

    // A second relaunch: without it the masked state could come from memory, and nothing would
    // show that hiding was stored as well.
    detail.reset();
    relaunch();
    detail = open(reread(id));
    EXPECT_TRUE(rowNamed(*detail, "Password")->isSecureMode());
}

TEST_F(ItemDetailTest, ARevealThatCannotBeSavedShowsTheStoresErrorAndTheRowKeepsItsState) {
    auto detail = open(login);
    sqlite3* db = nullptr;
    // A connection of the test's own to the store's file. The busy timeout lets it wait up to five
    // seconds for a lock instead of failing at once with SQLITE_BUSY.
    ASSERT_EQ(sqlite3_open_v2(local()->dataBasePath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    // The trigger becomes part of the database's schema, so it also applies to the store's
    // connection: every UPDATE of a FIELD_VALUE row aborts, and with it the save behind "Show".
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER refuse BEFORE UPDATE ON \"FIELD_VALUE\" BEGIN SELECT RAISE(ABORT, "
                           "'injected'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    runCommand("tap Show", 0);
    auto password = rowNamed(*detail, "Password");
    // Mode, bullets and the field's own secure flag must all keep the state from before the tap. A
    // reveal applied ahead of a failing save would show in one of them.
    EXPECT_TRUE(password->isSecureMode());
    EXPECT_EQ(password->subtitleField()->text(), bullets(std::string(kPassword).size()));
    EXPECT_TRUE(password->fieldIC()->isSecureTextEntry());
    auto alert = std::dynamic_pointer_cast<platform::UIAlertController>(
        detail->navigationController()->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->message() && !alert->message()->empty());
    runCommand("tap OK", 0);

    // With the trigger gone and the alert dismissed, the same tap goes through, so a failed save
    // does not block the next one.
    ASSERT_EQ(sqlite3_exec(db, "DROP TRIGGER refuse", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    runCommand("tap Show", 0);
    EXPECT_EQ(rowNamed(*detail, "Password")->subtitleField()->text(), kPassword);
}

TEST_F(ItemDetailTest, ATapCopiesTheRealValueOfAMaskedPasswordAndShowsCopiedForEightTenthsOfASecond) {
    auto detail = open(login);
    runCommand("tap 2", 0);
    // The copy takes the field's value, not the label's text, which at this moment is a row of
    // bullets.
    EXPECT_EQ(pasteboard(), kPassword);
    EXPECT_NE(windowText().find("Copied"), std::string::npos) << windowText();
    // The two waits bracket the 0.8 seconds: after 0.75 the word is still there, after 0.75 + 0.1
    // = 0.85 it has gone.
    settle(0.75);
    EXPECT_NE(windowText().find("Copied"), std::string::npos) << windowText();
    settle(0.1);
    EXPECT_EQ(windowText().find("Copied"), std::string::npos) << windowText();
    EXPECT_TRUE(rowNamed(*detail, "Password")->isSecureMode());
}

TEST_F(ItemDetailTest, ALongNoteIsCutToThreeLinesAndOpensTheNotesScreenAtItsTop) {
    std::string note;
    // Forty lines, each with its own line break, so the note exceeds the row's limit by its line
    // count and not by wrapping.
    for (int i = 1; i <= 40; ++i) note += "Line " + std::to_string(i) + " of the long note\n";
    ASSERT_TRUE(login->setValueForFieldName(note, "addNote"));
    commit(*login);
    auto detail = open(login);
    auto row = rowNamed(*detail, "addNote");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->subtitleField()->numberOfLines(), ItemDetailTableViewController::kNoteLines);
    EXPECT_EQ(row->subtitleField()->lineBreakMode(), platform::NSLineBreakMode::ByTruncatingTail);
    EXPECT_EQ(row->accessoryType(), platform::UITableViewCellAccessoryType::DisclosureIndicator);
    EXPECT_FALSE(row->canPerformAction(ItemReadValueTableViewCell::kShowTextInLargeTypeAction));
    EXPECT_TRUE(row->canPerformAction(ItemReadValueTableViewCell::kCopyAction));

    // A tap on a value row copies it, so the pasteboard is read first; finding it unchanged
    // afterwards shows that the tap on the note did nothing but open it.
    const auto copied = pasteboard();
    // The index path comes from the cell itself, so the selection does not depend on where the
    // note's row stands in the table.
    detail->tableViewDidSelectRowAtIndexPath(*detail->tableView(), *detail->tableView()->indexPathForCell(row.get()));
    settle();
    EXPECT_EQ(pasteboard(), copied) << "a note opens, it is not copied";
    auto notes = std::dynamic_pointer_cast<ItemNotesViewController>(detail->navigationController()->topViewController());
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->title(), "Notes");
    EXPECT_EQ(notes->textView()->text(), note);
    // Both this offset and the frame's origin matter: a text scrolled to its top could still have
    // its first line hidden under the bar.
    EXPECT_EQ(notes->textView()->contentOffset().y, 0);
    EXPECT_GT(notes->textView()->frame().origin.y, 0) << "the first line shows below the bar";
    EXPECT_FALSE(notes->textView()->isEditable());
    writeScreen("notes-screen.png");
    runCommand("back", 0);
    EXPECT_EQ(detail->navigationController()->topViewController(), detail);
}

// The counterpart to the long note: a text that fits the row has nothing more to open, so the
// disclosure indicator must be missing.
TEST_F(ItemDetailTest, AShortNoteShowsWholeWithoutIndicator) {
    auto detail = open(login);
    auto row = rowNamed(*detail, "addNote");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->subtitleField()->text(), "Short note");
    EXPECT_EQ(row->accessoryType(), platform::UITableViewCellAccessoryType::None);
}

TEST_F(ItemDetailTest, ChangeOnItemRebuildsOnlyForItsOwnItemAndKeepsARevealedPassword) {
    auto detail = open(login);
    runCommand("tap Show", 0);
    // The new value is set on the item but not announced. The row goes on showing "jdoe" until a
    // notification naming this item arrives, which makes a rebuild visible as a change to "janed".
    ASSERT_TRUE(login->setValueForFieldName(std::string("janed"), "Username"));
    auto& center = platform::NSNotificationCenter::defaultCenter();
    platform::Value other;
    other.set("itemList", platform::Value::Array{platform::Value(std::string("ANOTHER-ITEM"))});
    center.postNotificationName(FileChanges::kChangeOnItem, nullptr, other);
    settle();
    EXPECT_EQ(rowNamed(*detail, "Username")->subtitleField()->text(), "jdoe");

    platform::Value own;
    own.set("itemList", platform::Value::Array{platform::Value(*login->itemID())});
    center.postNotificationName(FileChanges::kChangeOnItem, nullptr, own);
    settle();
    EXPECT_EQ(rowNamed(*detail, "Username")->subtitleField()->text(), "janed");
    // The rebuild makes the rows from the item again and must not fall back to the mask.
    EXPECT_EQ(rowNamed(*detail, "Password")->subtitleField()->text(), kPassword);
}

TEST_F(ItemDetailTest, RefreshFindsTheItemAgainOrClosesWhenItIsGone) {
    auto detail = open(login);
    auto& center = platform::NSNotificationCenter::defaultCenter();
    // The item still exists at this point, so the refresh has to find it and leave the detail open
    // on the same ID.
    center.postNotificationName(kRefreshDBNotification);
    settle();
    EXPECT_TRUE(list->presentedViewController());
    EXPECT_EQ(detail->itemIDDisplayed(), login->itemID());

    // Deletes the item in the store's own context without telling the detail, which learns of it
    // from the next refresh. The longer settle gives the closing time to finish.
    local()->moc()->deleteObject(login->item());
    save(*local());
    center.postNotificationName(kRefreshDBNotification);
    settle(1);
    EXPECT_FALSE(list->presentedViewController());
}

TEST_F(ItemDetailTest, TheLockClosesWhatTheDetailPresentsAndTheDetailStays) {
    auto detail = open(login);
    runCommand("tap Large", 0);
    auto large = std::dynamic_pointer_cast<DisplayPasswordViewController>(
        detail->navigationController()->presentedViewController());
    ASSERT_TRUE(large);
    EXPECT_EQ(large->textToDisplay(), kPassword) << "large type shows the real value of a masked row";
    writeScreen("large-type.png");
    platform::NSNotificationCenter::defaultCenter().postNotificationName(
        kLockDoorWillCloseNotification);
    settle();
    // There are two levels of presentation: the large type hangs from the detail's navigation
    // controller, the detail from `list`. The lock closes the inner one alone.
    EXPECT_FALSE(detail->navigationController()->presentedViewController());
    EXPECT_TRUE(list->presentedViewController());
}

TEST_F(ItemDetailTest, AStoredCustomFieldIsShownAfterTheTemplateFields) {
    addCustomField(*login, "custom_Recovery word", "String", "heron");
    commit(*login);
    const std::string id = *login->itemID();
    login.reset();
    relaunch();
    auto detail = open(reread(id));
    const auto& rows = detail->contentData().front();
    ASSERT_EQ(rows.size(), 5u);
    // A row is a variant of field and action. std::get throws if the last row is not a field, so
    // an action in this place fails the test.
    const auto& last = std::get<std::shared_ptr<FieldInteractionController>>(rows.back());
    EXPECT_EQ(last->name(), "custom_Recovery word");
    EXPECT_EQ(rowNamed(*detail, "custom_Recovery word")->subtitleField()->text(), "heron");
    EXPECT_EQ(detail->availableFieldsCount(), 5u);
}

TEST_F(ItemDetailTest, AnItemWithoutValuesHasNoFieldSection) {
    auto empty = newItem(kWebLoginTemplate);
    auto detail = open(empty);
    // Its action rows form the only section.
    ASSERT_EQ(detail->contentData().size(), 1u);
    for (const auto& row : detail->contentData().front())
        EXPECT_TRUE(std::holds_alternative<std::shared_ptr<ItemReadModeAction>>(row));
    EXPECT_EQ(detail->availableFieldsCount(), 0u);
}

// The layer rests at an offset of one view height. Scrolling the table by 100 adds 100 / 2 = 50 to
// it; pulling the table to -60 adds nothing, as offsets below zero count as zero.
TEST_F(ItemDetailTest, TheCardMovesUpAtHalfTheTablesSpeedAndStaysWhenPulledDown) {
    auto detail = open(login);
    const double height = detail->view()->frame().size.height;
    auto layer = std::dynamic_pointer_cast<platform::UIScrollView>(detail->backgroundScrollView());
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->contentOffset().y, height);
    detail->tableView()->setContentOffset({0, 100});
    detail->layoutBackgroundScrollView();
    EXPECT_EQ(layer->contentOffset().y, height + 50);
    detail->tableView()->setContentOffset({0, -60});
    detail->layoutBackgroundScrollView();
    EXPECT_EQ(layer->contentOffset().y, height);
    EXPECT_EQ(detail->xibPlaceHolder()->frame().origin.y, height + 20);
}

// Progress is translation / height held between 0.01 and 0.99: 100 / 500 gives 0.2, 600 / 500 =
// 1.2 is cut to 0.99, and -40 is raised to 0.01. A height of 0 gives 0.01 as well, with no
// division by zero.
TEST_F(ItemDetailTest, PullDownProgressIsKeptInsideTheOpenInterval) {
    struct Case {
        double translation, height, progress;
    } cases[] = {{0, 500, 0.01}, {-40, 500, 0.01}, {100, 500, 0.2}, {600, 500, 0.99}, {10, 0, 0.01}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ItemDetailTableViewController::pullDownProgress(c.translation, c.height), c.progress)
            << c.translation << " / " << c.height;
}

TEST_F(ItemDetailTest, APullDownClosesPastAFifthOfTheScreenOnly) {
    auto detail = open(login);
    ASSERT_TRUE(detail->pullDownGesture());
    const double height = detail->view()->frame().size.height;
    // Strokes down from y 200 by the given distance, through 220 and a point midway to the end.
    // For a distance of 125 the end is 325 and the midpoint (220 + 325) / 2 = 272.
    auto stroke = [&](double distance) {
        const int end = static_cast<int>(200 + distance);
        runCommand("stroke 160,200 160,220 160," + std::to_string((220 + end) / 2) + " 160," + std::to_string(end), 1);
    };
    // 0.15 and 0.25 lie on either side of the fifth. The short stroke must leave the detail open,
    // or the second would have nothing to close.
    stroke(0.15 * height);
    EXPECT_TRUE(list->presentedViewController());
    stroke(0.25 * height);
    EXPECT_FALSE(list->presentedViewController());
}

TEST_F(ItemDetailTest, TheLargeTypeMenuItemIsAddedOnce) {
    // The menu controller is shared by the whole process, so items added by earlier tests are
    // cleared before counting.
    platform::UIMenuController::sharedMenuController().reset();
    open(login);
    closeDetail();
    open(login);
    size_t count = 0;
    // The comparison adds 0 or 1 for each menu item. A second opening that added its item again
    // would give 2.
    for (const auto& item : platform::UIMenuController::sharedMenuController().menuItems())
        count += item.action == ItemReadValueTableViewCell::kShowTextInLargeTypeAction;
    EXPECT_EQ(count, 1u);
}

}  // namespace
}  // namespace kestrin::test
