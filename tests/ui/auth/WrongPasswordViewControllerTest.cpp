/*
 * Tests the break-in report, its switch, deletions, detail page and photo export, by tapping
 * through the rendered screens. The fixture records three attempts, and showList puts the report
 * into a navigation controller with monitoring on or off; openAttempt goes on to the detail.
 * Checks compare three views of the same data: the controller's sections, the text on screen, and
 * the records and files on disk. The records belong to a shared instance, so a deletion made on
 * one screen must show up on the other and in the folder.
 */
#include <filesystem>

#include "auth/WrongLoginItems.h"
#include "auth/WrongLoginRecordList.h"
#include "common/DoorNotifications.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UISwitch.h"
#include "settings/SettingsKeys.h"
#include "store/EncFileManagement.h"
#include "tests/auth/BreakInPictures.h"
#include "tests/ui/auth/LoginScreenFixture.h"
#include "ui/auth/LoginController.h"
#include "ui/auth/WrongPasswordItemDetailController.h"
#include "ui/auth/WrongPasswordViewController.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

// The break-in report in a navigation controller, over three recorded
// attempts: "1111" with a red photo, "2222" without one, then "3333" with a
// green photo (oldest first).
class WrongPasswordViewControllerTest : public LoginScreenTest {
protected:
    // The attempts go in oldest first, while the report lists them the other way round. A failed
    // insertion here is fatal, and googletest then skips the test body.
    void SetUp() override {
        LoginScreenTest::SetUp();
        folder = *EncFileManagement::dirLogWrongLoginAttemps();
        auto items = WrongLoginItems::sharedInstance();
        ASSERT_TRUE(items->addWrongLoginWithPassword(std::string("1111"), date(0), coloredJPEG(platform::UIColor::redColor(), 640, 480)));
        ASSERT_TRUE(items->addWrongLoginWithPassword(std::string("2222"), date(60), std::nullopt));
        ASSERT_TRUE(items->addWrongLoginWithPassword(std::string("3333"), date(120), coloredJPEG(platform::UIColor::greenColor(), 640, 480)));
    }
    // The controllers are released before the base fixture takes down the stores they read from.
    void TearDown() override {
        navigation.reset();
        list.reset();
        LoginScreenTest::TearDown();
    }
    // The argument is added to a count of seconds, so date(60) lies 60 seconds after date(0). The
    // tests need the order alone.
    static platform::Date date(double minutes) { return platform::Date::fromTimeIntervalSince1970(1.7e9 + minutes); }

    // The setting is written before the controller is created, so that the report opens in the
    // wanted state instead of being switched afterwards.
    void showList(bool monitoring) {
        setDefault(kWrongPasswordActivatedKey, monitoring);
        list = std::make_shared<WrongPasswordViewController>();
        navigation = std::make_shared<platform::UINavigationController>(list);
        window = showInWindow(navigation);
        settle(0.5);
    }
    // The codes of the report's rows, top to bottom.
    std::vector<std::string> rowCodes() {
        std::vector<std::string> codes;
        // Section 1 holds the attempts and exists only while monitoring shows some. The size is
        // checked first in the condition, so with the switch section alone the result is an empty
        // list and section 1 is not touched.
        for (long row = 0; list->data().size() > 1 && row < list->tableViewNumberOfRowsInSection(*list->tableView(), 1); ++row)
            codes.push_back((*list->itemAtIndexPath(platform::NSIndexPath::indexPathForRow(row, 1)))[WrongLoginItems::kPasswordKey].stringOr());
        return codes;
    }
    bool onScreen(const std::string& text) { return screenText().find(text) != std::string::npos; }
    // Follows the chain of presented controllers to the topmost one. Gives null if that is no
    // alert, which lets tests check that none is shown.
    std::shared_ptr<platform::UIAlertController> alert() const {
        std::shared_ptr<platform::UIViewController> top = window->rootViewController();
        while (top && top->presentedViewController()) top = top->presentedViewController();
        return std::dynamic_pointer_cast<platform::UIAlertController>(top);
    }
    // Null while the list is on top, because the cast then fails.
    std::shared_ptr<WrongPasswordItemDetailController> detail() const {
        return std::dynamic_pointer_cast<WrongPasswordItemDetailController>(navigation->topViewController());
    }
    // Returns the first record with the code, or an empty value if there is none. It is a copy, so
    // it can be handed to deleteItem while the list changes.
    static platform::Value record(const std::string& code) {
        for (const auto& item : WrongLoginItems::sharedInstance()->arrayofWrongLogins())
            if (item[WrongLoginItems::kPasswordKey].stringOr() == code) return item;
        return {};
    }
    // Taps the row by its text, so the report must be showing. The ASSERT leaves this helper
    // alone; the calling test goes on.
    void openAttempt(const std::string& code) {
        run("tap Code : " + code);
        settle(0.5);
        ASSERT_TRUE(detail()) << screenText();
    }
    // With the error code, a library folder that does not exist yet reads as empty instead of
    // throwing.
    static std::vector<std::string> libraryPictures() {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(platform::PhotoLibrary::folder(), ec))
            names.push_back(entry.path().filename());
        return names;
    }

    fs::path folder;
    std::shared_ptr<WrongPasswordViewController> list;
    std::shared_ptr<platform::UINavigationController> navigation;
};

TEST_F(WrongPasswordViewControllerTest, OffHidesTheAttemptsAndOnListsThemMostRecentFirst) {
    // Starts the badge at 2, so that its clearing at the end of the test can be seen.
    platform::UIApplication::sharedApplication()->setApplicationIconBadgeNumber(2);
    showList(false);
    EXPECT_EQ(list->data().size(), 1u) << "only the switch section";
    EXPECT_FALSE(onScreen("Code :")) << screenText();
    EXPECT_TRUE(onScreen(WrongPasswordViewController::kSwitchText));
    EXPECT_FALSE(list->deleteButton()->isEnabled());
    EXPECT_FALSE(list->monitorSwitch()->isOn());
    picture("breakin-list-off.png");

    run(std::string("tap ") + WrongPasswordViewController::kSwitchText);
    settle(0.5);
    EXPECT_TRUE(list->monitorSwitch()->isOn());
    // The switch writes through to the stored setting, the one the lock screen tests turn on to
    // have attempts recorded.
    EXPECT_TRUE(platform::NSUserDefaults::standardUserDefaults()->boolForKey(kWrongPasswordActivatedKey));
    EXPECT_EQ(rowCodes(), (std::vector<std::string>{"3333", "2222", "1111"}));
    EXPECT_TRUE(onScreen("Code : 3333")) << screenText();
    // Compares positions in the screen text: the smaller one is nearer the top, so the newest
    // attempt stands above the oldest.
    EXPECT_LT(screenText().find("Code : 3333"), screenText().find("Code : 1111"));
    EXPECT_TRUE(list->deleteButton()->isEnabled());
    picture("breakin-list-on.png");

    // Turning it off hides the attempts again, keeps them, and clears the badge.
    run(std::string("tap ") + WrongPasswordViewController::kSwitchText);
    settle(0.5);
    EXPECT_FALSE(onScreen("Code :"));
    EXPECT_EQ(platform::UIApplication::sharedApplication()->applicationIconBadgeNumber(), 0);
    EXPECT_EQ(WrongLoginItems::sharedInstance()->count(), 3u);
}

TEST_F(WrongPasswordViewControllerTest, SwipingAwayTheLastAttemptRemovesItsSectionAndFiles) {
    // Leaves 1111, the oldest attempt with a photo, so that the swipe below has files to remove.
    ASSERT_TRUE(WrongLoginItems::sharedInstance()->deleteItem(record("2222")));
    ASSERT_TRUE(WrongLoginItems::sharedInstance()->deleteItem(record("3333")));
    // One more attempt arrives while the vault is locked; the door's opening shows it.
    showList(true);
    ASSERT_TRUE(WrongLoginItems::sharedInstance()->addWrongLoginWithPassword(std::string("4444"), date(180), std::nullopt));
    // Posted by hand in place of a real unlock; the open report reloads on it and shows 4444 above
    // 1111.
    platform::NSNotificationCenter::defaultCenter().postNotificationName(
        kLockDoorWillOpenNotification, nullptr);
    settle(0.5);
    EXPECT_EQ(rowCodes(), (std::vector<std::string>{"4444", "1111"}));

    // The paths are taken before the swipe, since the record they come from is gone afterwards.
    const auto photo = *WrongLoginItems::photoPathForItem(record("1111"));
    const auto thumbnail = *WrongLoginItems::thumbnailPathForItem(record("1111"));
    ASSERT_TRUE(fs::exists(photo));
    ASSERT_TRUE(fs::exists(thumbnail));
    run("swipe left Code : 1111");
    run("tap Delete");
    settle(0.5);
    EXPECT_EQ(rowCodes(), (std::vector<std::string>{"4444"}));
    EXPECT_FALSE(fs::exists(photo));
    EXPECT_FALSE(fs::exists(thumbnail));

    run("swipe left Code : 4444");
    run("tap Delete");
    settle(0.5);
    // 4444 had no photo, so this step is about the table alone: losing the last row takes the
    // whole section with it, in the data and in the table view alike.
    EXPECT_EQ(list->data().size(), 1u);
    EXPECT_EQ(list->tableView()->numberOfSections(), 1) << "the report section went with its last row";
    EXPECT_FALSE(onScreen(WrongPasswordViewController::kTitle + std::string("\n"))) << screenText();
    EXPECT_FALSE(list->deleteButton()->isEnabled());
    EXPECT_EQ(WrongLoginItems::sharedInstance()->count(), 0u);
}

TEST_F(WrongPasswordViewControllerTest, DeleteAllLeavesAnEmptyValidFile) {
    // A file that no record points to. It must go too, so clearing cannot just follow the paths in
    // the records.
    ASSERT_TRUE(platform::NSFileManager::writeAtomically(folder / "stray", platform::Bytes{1, 2, 3}));
    showList(true);
    run("tap Trash");
    settle(0.5);
    EXPECT_EQ(list->data().size(), 1u);
    EXPECT_FALSE(list->deleteButton()->isEnabled());
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename());
    // A single name is expected, so the unspecified order of a directory listing does not matter.
    EXPECT_EQ(left, std::vector<std::string>{WrongLoginItems::kFileName}) << "photos, thumbnails and strays are gone";
    auto bytes = platform::NSFileManager::contentsAtPath(folder / WrongLoginItems::kFileName);
    ASSERT_TRUE(bytes);
    // Parses the bytes directly, so the check does not lean on what the shared instance holds in
    // memory.
    auto parsed = WrongLoginRecordList::parse(*bytes);
    ASSERT_TRUE(parsed) << "a valid list";
    EXPECT_TRUE(parsed->records.empty());
    // A relaunch reads it back empty.
    WrongLoginItems::resetSharedInstance();
    EXPECT_EQ(WrongLoginItems::sharedInstance()->count(), 0u);
}

TEST_F(WrongPasswordViewControllerTest, TheDetailExportsThePhotoIntoTheLibrary) {
    showList(true);
    openAttempt("3333");
    EXPECT_TRUE(onScreen("Code : 3333")) << screenText();
    EXPECT_TRUE(detail()->shareButton()->isEnabled());
    picture("breakin-detail.png");

    run("tap Share");
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title(), WrongPasswordItemDetailController::kExportTitle);
    // Cancelling comes first, while the library is still empty, so that a picture written too
    // early would be noticed.
    run("tap Cancel");
    EXPECT_TRUE(libraryPictures().empty()) << "cancel exports nothing";

    run("tap Share");
    run("tap Export");
    settle(0.5);
    const auto pictures = libraryPictures();
    ASSERT_EQ(pictures.size(), 1u);
    // Byte for byte the same file, so the export copies the photo and does not encode it again.
    EXPECT_EQ(platform::NSFileManager::contentsAtPath(platform::PhotoLibrary::folder() / pictures[0]),
              platform::NSFileManager::contentsAtPath(*WrongLoginItems::photoPathForItem(record("3333"))))
        << "the photo as captured";
    EXPECT_FALSE(alert()) << "a success says nothing";
}

TEST_F(WrongPasswordViewControllerTest, AFailedExportIsReported) {
    // The library's folder cannot be made: a file stands in its place.
    ASSERT_TRUE(platform::NSFileManager::createDirectoryAtPath(platform::PhotoLibrary::folder().parent_path()));
    // The parent folder is made first, then a one-byte file takes the library's name, so that no
    // folder can be created there.
    ASSERT_TRUE(platform::NSFileManager::writeAtomically(platform::PhotoLibrary::folder(), platform::Bytes{0}));
    showList(true);
    openAttempt("1111");
    run("tap Share");
    run("tap Export");
    settle(0.5);
    // The sheet has closed after the tap on Export; the alert found now is the one that reports
    // the failure.
    ASSERT_TRUE(alert()) << screenText();
    EXPECT_EQ(alert()->message(), WrongPasswordItemDetailController::kExportFailedMessage);
    picture("breakin-detail-export-failed.png");
    run("tap OK");
    EXPECT_EQ(navigation->topViewController(), detail()) << "the attempt stays shown";
}

TEST_F(WrongPasswordViewControllerTest, AnAttemptWithoutAPhotoShowsPlaceholdersAndCanBeDeletedFromItsDetail) {
    showList(true);
    // Row 1 of section 1 is the middle attempt: the order is 3333, 2222, 1111, and section 0 holds
    // the switch.
    const auto row = list->tableView()->cellForRowAtIndexPath(platform::NSIndexPath::indexPathForRow(1, 1));
    ASSERT_TRUE(row);
    ASSERT_TRUE(row->imageView()->image());
    EXPECT_EQ(row->imageView()->image()->name(), WrongPasswordViewController::kUnknownThiefImage);

    openAttempt("2222");
    // Without a photo there is nothing to share, but the attempt can still be deleted below.
    EXPECT_FALSE(detail()->shareButton()->isEnabled()) << "nothing to export";
    ASSERT_TRUE(detail()->thiefImage()->image());
    EXPECT_EQ(detail()->thiefImage()->image()->name(), WrongPasswordItemDetailController::kNoImageIcon);
    picture("breakin-detail-no-photo.png");

    // Asks before deleting, unlike the list's own Trash, which clears the attempts at the first
    // tap.
    run("tap Trash");
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message(), WrongPasswordItemDetailController::kDeleteMessage);
    run("tap Delete");
    // Leaves time for the alert to close and the detail to slide away before the top controller is
    // read.
    settle(1);
    EXPECT_EQ(navigation->topViewController(), list) << "the detail pops itself";
    EXPECT_EQ(rowCodes(), (std::vector<std::string>{"3333", "1111"})) << "the list shows the deletion on return";
}

}  // namespace
}  // namespace kestrin::test
