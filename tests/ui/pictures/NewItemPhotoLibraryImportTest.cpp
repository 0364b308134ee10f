// The new-item menu's "Photo or Video" of the library, driven as a person
// would from the menu presented over a list: the picker in its own bar, the
// photos ticked, Done, the progress read on the alert, the items made and the
// menu closed; the all-items view asks for a category first; an empty choice
// or Cancel keeps the menu; refused access says where to allow it.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "items/CategoryInteractionController.h"
#include "items/ItemInterationController.h"
#include "items/SmartViewFactory.h"
#include "platform/media/PHPhotoLibrary.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/media/PHAssetPickerController.h"
#include "store/Vault.h"
#include "tests/ui/pictures/PicturesFixture.h"
#include "ui/edit/CategoryPickerTableViewController.h"
#include "ui/edit/CreateNewCardViewController.h"
#include "ui/pictures/ImportMediaManager.h"
#include "ui/pictures/NewItemPhotoLibraryImport.h"

namespace kestrin::test {
namespace {

class NewItemPhotoLibraryImportTest : public PicturesTest {
protected:
    void SetUp() override {
        PicturesTest::SetUp();
        CreateNewCardViewController::registerStoryboard();
        CategoryPickerTableViewController::registerStoryboard();
        NewItemPhotoLibraryImport::install();
        ASSERT_TRUE(platform::PHPhotoLibrary::setAuthorizationStatus(platform::PHAuthorizationStatus::Authorized));
        putLibraryFile("IMG_0001.JPG", twoColourJPEG(80, 60), 20);
        putLibraryFile("IMG_0002.JPG", twoColourJPEG(80, 60), 10);
        list = std::make_shared<platform::UIViewController>();
        showInNavigation(list);
    }
    void TearDown() override {
        if (ImportMediaManager::sharedInstance()->isImporting()) ImportMediaManager::sharedInstance()->cancel();
        NewItemImport::setPhotoLibraryOpener({});
        menu.reset();
        PicturesTest::TearDown();
    }

    // The menu as the lists present it, over the list, for the category given.
    void openMenu(const std::shared_ptr<CategoryInteractionController>& category) {
        auto board = platform::UIStoryboard::storyboardWithName(CreateNewCardViewController::kStoryboardName);
        ASSERT_TRUE(board);
        menuNavigation = std::dynamic_pointer_cast<platform::UINavigationController>(board->instantiateInitialViewController());
        ASSERT_TRUE(menuNavigation);
        menu = std::dynamic_pointer_cast<CreateNewCardViewController>(menuNavigation->topViewController());
        ASSERT_TRUE(menu);
        menu->setCreationContext({category, {}});
        menu->setNeedCancelButton(true);
        list->presentViewController(menuNavigation, true);
        settle(1);
    }
    // Taps the library's "Photo or Video" row; the picker it opened, or null.
    std::shared_ptr<platform::PHAssetPickerController> openLibrary() {
        menu->tableViewDidSelectRowAtIndexPath(*menu->tableView(), platform::NSIndexPath::indexPathForRow(1, 2));
        settle(1);
        auto bar = std::dynamic_pointer_cast<platform::UINavigationController>(menuNavigation->presentedViewController());
        return bar ? std::dynamic_pointer_cast<platform::PHAssetPickerController>(bar->topViewController()) : nullptr;
    }
    // The alert shown anywhere above the list, or null.
    std::shared_ptr<platform::UIAlertController> alert() const {
        for (auto c = navigation->presentedViewController(); c; c = c->presentedViewController())
            if (auto found = std::dynamic_pointer_cast<platform::UIAlertController>(c)) return found;
        return nullptr;
    }
    // Runs the import until the menu has closed, noting each message the
    // progress alert holds, as anything reading the alert reads it.
    std::vector<std::string> messagesUntilTheMenuCloses() {
        std::vector<std::string> messages;
        auto note = [&] {
            auto shown = alert();
            const auto text = shown ? shown->message().value_or("") : std::string();
            if (!text.empty() && (messages.empty() || messages.back() != text)) messages.push_back(text);
        };
        // Checked after every item of the main queue, the clock moving on
        // only when nothing else is due: every message is seen.
        EXPECT_TRUE(settleUntil(
            [&] {
                note();
                return !navigation->presentedViewController();
            },
            kPumpTimeoutSeconds, 0.02))
            << "the menu closes";
        return messages;
    }
    static std::vector<std::string> fileNamesIn(const std::shared_ptr<CategoryInteractionController>& category) {
        std::vector<std::string> names;
        for (const auto& item : category->itemInCategory()) {
            auto ic = ItemInterationController::ItemInterationControllerWithItem(item);
            if (ic && ic->fileName()) names.push_back(*ic->fileName());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::shared_ptr<platform::UIViewController> list;
    std::shared_ptr<platform::UINavigationController> menuNavigation;
    std::shared_ptr<CreateNewCardViewController> menu;
};

TEST_F(NewItemPhotoLibraryImportTest, TwoPickedPhotosAreImportedWhileTheAlertCountsThem) {
    openMenu(categoryIC());
    auto picker = openLibrary();
    ASSERT_TRUE(picker) << "the picker comes in a bar of its own";
    runCommand("tap 1", 0);
    runCommand("tap 2", 0);
    // The picker and the alert move on the clock: the import starts only once
    // the alert is up, however fast the workers are, and every count is seen.
    runCommand("animations clock", 0);
    runCommand("tap Done", 0);
    ASSERT_TRUE(settleUntil([&] { return alert() != nullptr; }, kPumpTimeoutSeconds, 0.02)) << "the progress alert";
    EXPECT_NE(windowText().find("importing (0/2)"), std::string::npos);
    const auto messages = messagesUntilTheMenuCloses();
    EXPECT_EQ(messages, (std::vector<std::string>{"importing (0/2)", "importing (1/2)", "importing (2/2)"}))
        << "the alert's message follows the import";
    EXPECT_EQ(fileNamesIn(categoryIC()), (std::vector<std::string>{"IMG_0001.JPG", "IMG_0002.JPG"}));
    EXPECT_FALSE(navigation->presentedViewController()) << "the picker and the menu are closed";
    EXPECT_FALSE(ImportMediaManager::sharedInstance()->isImporting());
}

TEST_F(NewItemPhotoLibraryImportTest, TheAllItemsViewAsksForACategoryBeforeImporting) {
    openMenu(SmartViewFactory(Vault::app()).createSmartViewAll());
    ASSERT_TRUE(openLibrary());
    runCommand("tap 1", 0);
    runCommand("tap 2", 0);
    runCommand("tap Done", 0);
    auto pickerBar = std::dynamic_pointer_cast<platform::UINavigationController>(
        menuNavigation->presentedViewController()->presentedViewController());
    ASSERT_TRUE(pickerBar);
    auto categories = std::dynamic_pointer_cast<CategoryPickerTableViewController>(pickerBar->topViewController());
    ASSERT_TRUE(categories) << "the category is asked first";
    EXPECT_TRUE(fileNamesIn(categoryIC()).empty()) << "nothing before the choice";
    ImportMediaManager::sharedInstance()->categoryPickerControllerDidSelectCategory(*categories, categoryIC());
    messagesUntilTheMenuCloses();
    EXPECT_EQ(fileNamesIn(categoryIC()), (std::vector<std::string>{"IMG_0001.JPG", "IMG_0002.JPG"}));
}

TEST_F(NewItemPhotoLibraryImportTest, NothingTickedOrCancelClosesOnlyThePicker) {
    openMenu(categoryIC());
    for (const char* button : {"Done", "Cancel"}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(openLibrary());
        runCommand(std::string("tap ") + button, 1);
        EXPECT_FALSE(menuNavigation->presentedViewController()) << "the picker closed";
        EXPECT_EQ(navigation->presentedViewController(), menuNavigation) << "the menu stays";
    }
    EXPECT_TRUE(fileNamesIn(categoryIC()).empty());
}

TEST_F(NewItemPhotoLibraryImportTest, RefusedAccessSaysWhereToAllowIt) {
    ASSERT_TRUE(platform::PHPhotoLibrary::setAuthorizationStatus(platform::PHAuthorizationStatus::Denied));
    openMenu(categoryIC());
    EXPECT_FALSE(openLibrary()) << "no picker";
    auto shown = alert();
    ASSERT_TRUE(shown);
    EXPECT_NE(shown->message().value_or("").find("allow Kestrin to access your photo library"), std::string::npos)
        << shown->message().value_or("");
    std::vector<std::string> buttons;
    for (const auto& action : shown->actions()) buttons.push_back(action->title().value_or(""));
    EXPECT_EQ(buttons, (std::vector<std::string>{"Cancel", "Setting"}));
}

}  // namespace
}  // namespace kestrin::test
