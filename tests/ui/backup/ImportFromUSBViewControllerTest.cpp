/*
 * Tests the import of files from the shared documents folder into one category of the vault. A
 * test puts files in the folder, opens the screen, selects and adds through toolbar taps, waits
 * for the import to end, and then compares the category's item titles with what is left on disk.
 * The folder, the target category and the logged-in flag come from SetUp, and open() must run
 * before any helper that reads the screen. Failures are provoked by removing a selected file or by
 * a fault hook in the file manager.
 */
#include "ui/backup/ImportFromUSBViewController.h"

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "items/CategoryInteractionController.h"
#include "items/ItemICFactory.h"
#include "items/ItemInterationController.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIToolbar.h"
#include "store/AuthenticationManagement.h"
#include "store/EncFileManagement.h"
#include "store/Vault.h"
#include "tests/backup/BackupFixture.h"
#include "tests/ui/browse/BrowseWindowBase.h"

namespace fs = std::filesystem;

namespace kestrin::test {
namespace {

// The file-sharing import into a new category "T" of the unlocked backup
// vault, the screen at the root of a navigation controller presented by a
// host screen of a key window, driven through the terminal front end.
class ImportFromUSBViewControllerTest : public BrowseWindowBase<BackupTest> {
protected:
    // The identifier of the target category; importedTitles() compares it with each item's
    // CAT_NAME to leave out the items of other categories.
    static constexpr const char* kTarget = "EEEEEEEE-0000-4000-8000-000000000005";

    // The category is saved before the controller for it is made and before any screen is shown.
    // The folder is created here because an ofstream does not create missing directories, so put()
    // would otherwise write nothing.
    void SetUp() override {
        BrowseWindowBase::SetUp();
        Vault::app()->authentication()->setIsLoggued(true);
        auto category = addCategory(*local(), kTarget, 9);
        save(*local());
        target = CategoryInteractionController::CategoryInteractionControllerWithCat(category);
        documents = *EncFileManagement::dirPublicDocument();
        fs::create_directories(documents);
        show(host);
    }
    // The login flag belongs to the shared Vault, so it must be put back or it would carry over
    // into the next test. The fixture lets go of the screen before the window base is torn down.
    void TearDown() override {
        screen.reset();
        Vault::app()->authentication()->setIsLoggued(false);
        BrowseWindowBase::TearDown();
    }

    void put(const std::string& name) { std::ofstream(documents / name) << "the content of " << name; }
    // The creation context names the category that receives the items and is set before the screen
    // is presented. The host must not be presenting anything at this point.
    void open() {
        screen = std::make_shared<ImportFromUSBViewController>();
        screen->setCreationContext({target});
        host->presentViewController(std::make_shared<platform::UINavigationController>(screen), false);
        settle(1);
    }
    // Bar items without a title are skipped, and a disabled one is marked, so a disabled "Add"
    // reads "Add (off)". One list of strings can then check titles, order and enabled state
    // together.
    std::vector<std::string> toolbarTitles() const {
        std::vector<std::string> titles;
        for (const auto& item : screen->navigationController()->toolbar()->items())
            if (item->title()) titles.push_back(*item->title() + (item->isEnabled() ? "" : " (off)"));
        return titles;
    }
    // The titles of the target category's items, by creation.
    std::vector<std::string> importedTitles() const {
        // Gives an empty list when the store cannot be read, and "?" for an item without a title,
        // so either case shows up as a mismatch in the comparison.
        std::vector<std::string> titles;
        const auto items = ContextManagement::sharedInstance()->itemInContext(
            *local(), nullptr, std::vector<platform::NSSortDescriptor>{});
        if (!items) return titles;
        for (const auto& item : *items)
            if (item->CAT_NAME() == std::optional<std::string>(kTarget)) titles.push_back(ItemICFactory().ItemInterationControllerWithItem(item)->title().value_or("?"));
        return titles;
    }
    // Looks exactly two levels up: the host presents the navigation controller, which presents the
    // alert. The result is null when the screen has closed, or when something other than an alert
    // is on top.
    std::shared_ptr<platform::UIAlertController> alert() const {
        auto navigation = host->presentedViewController();
        return navigation ? std::dynamic_pointer_cast<platform::UIAlertController>(navigation->presentedViewController())
                          : nullptr;
    }
    // The fixture's own pointer keeps the screen alive, so isImporting() can still be asked after
    // the screen has closed. The extra second at the end lets the closing or the report alert
    // finish before a test looks for it.
    void waitUntilDone() {
        EXPECT_TRUE(settleUntil([&] {
            settle(0.1);
            return !screen->isImporting();
        }));
        settle(1);
    }
    // A screenshot that cannot be written is recorded as a failure with its error text, but the
    // test goes on.
    fs::path picture(const std::string& name) {
        const fs::path folder = screenshotsFolder() / "backup";
        fs::create_directories(folder);
        std::string error;
        EXPECT_TRUE(presenter.writeScreenshot((folder / name).string(), &error)) << error;
        return folder / name;
    }

    std::shared_ptr<platform::UIViewController> host = std::make_shared<platform::UIViewController>();
    std::shared_ptr<ImportFromUSBViewController> screen;
    std::shared_ptr<CategoryInteractionController> target;
    fs::path documents;
};

TEST_F(ImportFromUSBViewControllerTest, AnEmptyFolderOrOneOfBackupsOffersNothing) {
    // The second round adds a backup to the same folder and expects the same empty screen, so a
    // backup file must not count as importable here.
    for (const bool withBackup : {false, true}) {
        SCOPED_TRACE(withBackup ? "only a backup" : "empty");
        if (withBackup) put("vault.vqbx");
        // The screen of the first round is still presented, and a host can present one controller
        // at a time, so it has to go before open() runs again.
        if (host->presentedViewController()) host->dismissViewControllerAnimated(false);
        open();
        EXPECT_EQ(screen->totalNumberOfFileImportable(), 0u);
        EXPECT_EQ(screen->title().value_or(""), ImportFromUSBViewController::kNoSelectionTitle);
        EXPECT_EQ(toolbarTitles(), (std::vector<std::string>{"Select All (off)", "Add (off)"}));
        EXPECT_NE(windowText().find("Documents folder"), std::string::npos) << windowText();
    }
}

TEST_F(ImportFromUSBViewControllerTest, TheSelectionNamesItsCountAndSwapsSelectAllForSelectNone) {
    // The files are created out of order, so the sorted list expected below cannot come from the
    // order of creation.
    for (const char* name : {"b.pdf", "a.pdf", "c.pdf"}) put(name);
    open();
    EXPECT_EQ(screen->fileTypes().size(), 1u);
    EXPECT_EQ(screen->filesOfType(screen->fileTypes().front()),
              (std::vector<fs::path>{documents / "a.pdf", documents / "b.pdf", documents / "c.pdf"}));
    // One of three files selected keeps "Select All" on offer. The button turns into "Select None"
    // when the count reaches three of three, and the title changes from "item" to "items".
    runCommand("tap b.pdf", 1);
    EXPECT_EQ(screen->title().value_or(""), "1 item selected");
    EXPECT_EQ(toolbarTitles(), (std::vector<std::string>{"Select All", "Add"}));
    runCommand("tap Select All", 1);
    EXPECT_EQ(screen->title().value_or(""), "3 items selected");
    EXPECT_EQ(toolbarTitles(), (std::vector<std::string>{"Select None", "Add"}));
    runCommand("tap Select None", 1);
    EXPECT_EQ(screen->title().value_or(""), ImportFromUSBViewController::kNoSelectionTitle);
    // The screen stays open while the file arrives, so the count must go from 3 to 4 without
    // reopening it.
    put("d.pdf");
    EXPECT_TRUE(settleUntil([&] {
        settle(0.1);
        return screen->totalNumberOfFileImportable() == 4;
    })) << "the list follows the folder";
}

TEST_F(ImportFromUSBViewControllerTest, FilesAreImportedInNameOrderTitledWithTheirNamesAndLeaveTheFolder) {
    // Two file types are mixed here, so "Select All" has to reach across types.
    for (const char* name : {"b.pdf", "a.pdf", "c.jpg"}) put(name);
    open();
    runCommand("tap Select All", 1);
    picture("file-sharing-import.png");
    // No settling time is given with the tap; waitUntilDone() does the waiting, however long the
    // import takes.
    runCommand("tap Add", 0);
    waitUntilDone();
    EXPECT_EQ(importedTitles(), (std::vector<std::string>{"a.pdf", "b.pdf", "c.jpg"}));
    for (const char* name : {"a.pdf", "b.pdf", "c.jpg"}) EXPECT_FALSE(fs::exists(documents / name)) << name;
    EXPECT_FALSE(alert()) << "nothing to report";
    EXPECT_FALSE(host->presentedViewController()) << "the screen closed";
}

TEST_F(ImportFromUSBViewControllerTest, AFileThatCannotBeImportedIsReportedAndTheOthersStillGo) {
    for (const char* name : {"b.pdf", "a.pdf", "c.jpg"}) put(name);
    open();
    runCommand("tap Select All", 1);
    // Taken away from the computer side after it was selected.
    fs::remove(documents / "b.pdf");
    // The screen still holds three selected files while the folder has two, so the missing one is
    // met during the import itself.
    runCommand("tap Add", 0);
    waitUntilDone();
    EXPECT_EQ(importedTitles(), (std::vector<std::string>{"a.pdf", "c.jpg"}));
    ASSERT_TRUE(alert());
    // The total counts the selected files, not those still on disk: three selected, one gone,
    // hence "2 of 3".
    EXPECT_EQ(alert()->message().value_or(""), "2 of 3 files imported.\nNot imported:\n• b.pdf");
    picture("file-sharing-import-report.png");
    runCommand("tap OK", 1);
    EXPECT_FALSE(host->presentedViewController());
}

TEST_F(ImportFromUSBViewControllerTest, AFileWhoseDocumentTheDiskRefusesStaysAndIsReportedAlone) {
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf"}) put(name);
    open();
    runCommand("tap Select All", 1);
    // The disk refuses the second document of the import; the files go in
    // one batch, yet each one is stored whole or not at all.
    int written = 0;
    // The counter rises only for targets named "file", because && stops at the first false
    // operand. For the selected files, a.pdf makes it 1 and passes, b.pdf makes it 2 and gets EIO,
    // c.pdf makes it 3 and passes.
    platform::NSFileManager::setFaultBeforeRename(
        [&written](const fs::path& target) { return target.filename() == "file" && ++written == 2 ? EIO : 0; });
    runCommand("tap Add", 0);
    waitUntilDone();
    // The hook is global and refers to the local counter, so it must be removed before this
    // function returns, and before the checks below touch the disk.
    platform::NSFileManager::setFaultBeforeRename(nullptr);
    // The failure in the middle must not stop c.pdf after it or undo a.pdf before it.
    EXPECT_EQ(importedTitles(), (std::vector<std::string>{"a.pdf", "c.pdf"}));
    EXPECT_FALSE(fs::exists(documents / "a.pdf"));
    EXPECT_TRUE(fs::exists(documents / "b.pdf")) << "the refused file stays in the folder";
    EXPECT_FALSE(fs::exists(documents / "c.pdf"));
    // The commit's own critical error may come first: the report is the alert on top.
    std::shared_ptr<platform::UIViewController> top = host;
    while (top && top->presentedViewController()) top = top->presentedViewController();
    // alert() looks at a fixed depth and could return the critical error instead, so the report is
    // taken from the end of the presentation chain.
    auto report = std::dynamic_pointer_cast<platform::UIAlertController>(top);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->message().value_or(""), "2 of 3 files imported.\nNot imported:\n• b.pdf");
}

}  // namespace
}  // namespace kestrin::test
