#include <filesystem>
#include <fstream>

#include "ui/backup/BackupCreateZip.h"
#include "ui/backup/BackupExportStoryboard.h"
#include "ui/backup/BackupSectionChooser.h"
#include "items/TextFormat.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITableView.h"
#include "store/CATEGORY.h"
#include "store/ContextObject.h"
#include "store/ITEM.h"
#include "store/NSURL+file_information.h"
#include "store/NSURL+file_structure.h"
#include "store/ZMFileType.h"
#include "tests/ui/backup/BackupScreenFixture.h"
#include "ui/backup/BackupTransferStoryboard.h"
#include "ui/common/BackupStoryboardNames.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kFifteenMiB = 15728640;

// The section chooser of the backup storyboard in a navigation controller
// over the host, over the local store's section ("Categories"), whose
// categories and items each test makes.
class BackupSectionChooserTest : public BackupScreenTest {
protected:
    void SetUp() override {
        BackupScreenTest::SetUp();
        BackupExportStoryboard::registerStoryboard();
        store = ContextManagement::sharedInstance()->availableDefaultContext();
        ASSERT_TRUE(store);
    }

    // Shows the chooser; its row is read from the store as it is now.
    void showChooser() {
        auto board = platform::UIStoryboard::storyboardWithName(kBackupStoryboardName);
        ASSERT_TRUE(board);
        chooser = std::dynamic_pointer_cast<BackupSectionChooser>(
            board->instantiateViewControllerWithIdentifier(BackupExportStoryboard::kSectionChooserScene));
        ASSERT_TRUE(chooser);
        navigation = std::make_shared<platform::UINavigationController>(chooser);
        host->presentViewController(navigation, false);
        settle(1);
    }

    void addCategory(const std::string& id) {
        auto category =
            std::dynamic_pointer_cast<CATEGORY>(store->moc()->insertNewObjectForEntityForName(CATEGORY::kEntityName));
        category->setcategoryId(id);
        category->setNAME("Category " + id);
        category->setORDER(1.0);
    }

    // An item of the category whose only file, its information file, is
    // `bytes` long (a sparse file: nothing is written).
    void addItemOfSize(const std::string& id, const std::string& categoryID, int64_t bytes) {
        auto item = std::dynamic_pointer_cast<ITEM>(store->moc()->insertNewObjectForEntityForName(ITEM::kEntityName));
        item->setITEM_ID(id);
        item->setCAT_NAME(categoryID);
        item->setXIB_NAME("Standard");
        item->setSTATUS(1);
        const auto info = file_structure::URLForItem(id, categoryID, FileTypeItemInfo, *store);
        ASSERT_TRUE(info);
        fs::create_directories(info->parent_path());
        std::ofstream(*info, std::ios::binary).flush();
        fs::resize_file(*info, static_cast<uintmax_t>(bytes));
    }

    void saveStore() {
        platform::Error error;
        ASSERT_TRUE(store->moc()->save(&error)) << error.localizedDescription();
    }

    bool onKeyScreen() const {
        return std::dynamic_pointer_cast<BackupCreateZip>(navigation->topViewController()) != nullptr;
    }
    bool rowSelected() const {
        auto table = chooser->tableView();
        return table && table->indexPathForSelectedRow().has_value();
    }

    std::shared_ptr<ContextObject> store;
    std::shared_ptr<BackupSectionChooser> chooser;
    std::shared_ptr<platform::UINavigationController> navigation;
};

// The row of the section, then what its choice asks. A section of 15 MiB or
// more asks before the long backup, one byte less goes straight on; every
// question's "Continue" leads to the key screen with nothing excluded, and
// its "Cancel" (or the lone "OK") leaves the row unselected on the chooser.
TEST_F(BackupSectionChooserTest, AChoiceIsRefusedAskedOrTakenByItsSectionsContent) {
    struct Case {
        const char* what;
        int categories;          // each "C<n>"; the items go in the first
        std::vector<int64_t> items;  // the bytes of each item
        const char* title;       // none: the key screen follows at once
        const char* message;
        const char* answer;      // the button tapped
        bool goesOn;             // the key screen follows the answer
    };
    const std::vector<Case> cases = {
        {"no category", 0, {}, "Notice", BackupSectionChooser::kNoCategoryMessage, "OK", false},
        {"categories without items", 2, {}, "Warning", BackupSectionChooser::kNoItemMessage, "Continue", true},
        {"one byte under 15 MiB", 1, {kFifteenMiB - 1}, nullptr, nullptr, nullptr, true},
        {"one byte under over two items", 1, {kFifteenMiB - 1001, 1000}, nullptr, nullptr, nullptr, true},
        {"exactly 15 MiB, cancelled", 1, {kFifteenMiB}, "Notice", BackupSectionChooser::kLargeMessage, "Cancel", false},
        {"exactly 15 MiB over two items", 2, {kFifteenMiB - 1000, 1000}, "Notice",
         BackupSectionChooser::kLargeMessage, "Continue", true},
        {"one byte over 15 MiB", 1, {kFifteenMiB + 1}, "Notice", BackupSectionChooser::kLargeMessage, "Continue",
         true},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A vault of its own for each case: the categories of the one before are gone.
        for (const auto& category : store->catICs()) store->moc()->deleteObject(category);
        if (auto items = ContextManagement::sharedInstance()->itemInContext(
                *store, nullptr, std::vector<platform::NSSortDescriptor>{}))
            for (const auto& item : *items) store->moc()->deleteObject(item);
        ++run;
        for (int i = 1; i <= c.categories; ++i) addCategory("C" + std::to_string(run) + "-" + std::to_string(i));
        int64_t total = 0;
        for (size_t i = 0; i < c.items.size(); ++i) {
            addItemOfSize("I" + std::to_string(run) + "-" + std::to_string(i), "C" + std::to_string(run) + "-1",
                          c.items[i]);
            total += c.items[i];
        }
        saveStore();
        showChooser();
        ASSERT_EQ(chooser->tableView()->numberOfRowsInSection(0), 1);
        const std::string row = screenText();
        EXPECT_NE(row.find(file_information::formatSize(total)), std::string::npos) << row;

        this->run("tap 1");
        settle(1);
        const std::string shown = screenText();
        if (!c.title) {
            EXPECT_EQ(shown.find("***"), std::string::npos) << shown;
        } else {
            EXPECT_NE(shown.find(std::string("*** ") + c.title + " ***"), std::string::npos) << shown;
            const std::string message =
                c.message == std::string(BackupSectionChooser::kLargeMessage)
                    ? TextFormat::fillFormat(c.message, {file_information::formatSize(total)})
                    : std::string(c.message);
            // The message is printed line by line.
            const std::string firstLine = message.substr(0, message.find('\n'));
            EXPECT_NE(shown.find(firstLine), std::string::npos) << shown;
            this->run(std::string("tap ") + c.answer);
            settle(1);
        }
        EXPECT_EQ(onKeyScreen(), c.goesOn) << screenText();
        if (c.goesOn) {
            auto keys = std::dynamic_pointer_cast<BackupCreateZip>(navigation->topViewController());
            EXPECT_TRUE(keys->selectedCatICsIDs().empty());
        } else {
            EXPECT_EQ(navigation->topViewController(), chooser);
            EXPECT_FALSE(rowSelected());
        }
        host->dismissViewControllerAnimated(false);
        settle(1);
    }
}

}  // namespace
}  // namespace kestrin::test
