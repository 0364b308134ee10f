#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "crypto/CoreSingletons.h"
#include "items/ContextManagement+InteractionControllers.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIPasteboard.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIStoryboard.h"
#include "settings/PasteBaordManager.h"
#include "store/FIELD_VALUE.h"
#include "store/Vault.h"
#include "tests/items/ItemsFixture.h"
#include "tests/ui/browse/BrowseWindowBase.h"
#include "ui/browser/PrivateViewController.h"
#include "ui/common/GeneralPasteBoardAccess.h"
#include "ui/edit/ItemDetailTableViewController.h"
#include "ui/edit/ItemReadValueTableViewCell.h"
#include "ui/edit/PrivateBrowserScreen.h"

namespace kestrin::test {

// A vault with one web login ("jdoe", password "s3cr3t!", a web address and
// a note), the item detail registered, and a plain list screen in the key
// window that presents the detail as the item lists do.
class ItemDetailTest : public BrowseWindowBase<ItemsTest> {
protected:
    static constexpr const char* kPassword = "s3cr3t!";

    void SetUp() override {
        BrowseWindowBase<ItemsTest>::SetUp();
        PasteBaordManager::resetSharedInstance();
        PasteBaordManager::setPasteBoardAccess(std::make_shared<GeneralPasteBoardAccess>());
        ItemDetailTableViewController::registerStoryboard();
        login = newItem(kWebLoginTemplate);
        ASSERT_TRUE(login);
        ASSERT_TRUE(login->setValueForFieldName(std::string("jdoe"), "Username"));
        ASSERT_TRUE(login->setValueForFieldName(std::string(kPassword), "Password"));
        ASSERT_TRUE(login->setValueForFieldName(std::string("https://example.com/login"), "Url"));
        ASSERT_TRUE(login->setValueForFieldName(std::string("Short note"), "addNote"));
        commit(*login);
        list = std::make_shared<platform::UIViewController>();
        show(list);
    }
    void TearDown() override {
        list.reset();
        login.reset();
        PasteBaordManager::resetSharedInstance();
        PasteBaordManager::setPasteBoardAccess(nullptr);
        BrowseWindowBase<ItemsTest>::TearDown();
    }

    static void commit(ItemInterationController& item) {
        platform::Error error;
        ASSERT_TRUE(item.commitChangesWithChangeNotification(true, &error)) << error.localizedDescription();
    }

    // A custom field of the type on the item (not committed).
    static void addCustomField(ItemInterationController& item, const std::string& name, const std::string& type,
                               const std::string& value) {
        ASSERT_TRUE(item.setValueForFieldName(value, name));
        auto row = valueRow(*item.item(), name);
        ASSERT_TRUE(row);
        row->setTYPE(type);
        item.reloadFieldInteractionControllersNextTime();
    }

    // A stand-in private browser for the build: the storyboard the detail
    // opens web addresses with. Answers the screen it makes.
    std::shared_ptr<std::shared_ptr<platform::UIViewController>> registerStandInBrowser() {
        auto made = std::make_shared<std::shared_ptr<platform::UIViewController>>();
        platform::UIStoryboard::registerScene(
            PrivateViewController::kStoryboardName, "Browser",
            [made](platform::UIStoryboard&) {
                *made = std::make_shared<platform::UIViewController>();
                return *made;
            },
            true);
        return made;
    }

    // Opens the item as a list does: the storyboard's navigation controller,
    // presented by the list screen.
    std::shared_ptr<ItemDetailTableViewController> open(const std::shared_ptr<ItemInterationController>& item) {
        auto board = platform::UIStoryboard::storyboardWithName(ItemDetailTableViewController::kStoryboardName);
        auto navigation =
            std::dynamic_pointer_cast<platform::UINavigationController>(board->instantiateInitialViewController());
        auto detail = std::dynamic_pointer_cast<ItemDetailTableViewController>(navigation->topViewController());
        detail->setItemIC(item);
        detail->setCurrentlyPresentingCatIC(categoryIC());
        detail->setCustomPresentingController(list);
        list->presentViewController(navigation, false);
        settle();
        return detail;
    }
    void closeDetail() {
        list->dismissViewControllerAnimated(false);
        settle();
    }

    // The stores closed and opened again from their files, as after a restart.
    void relaunch() {
        Vault::app()->masterKeys()->unloadMasterKeyFromMemory();
        CoreSingletons::resetForTesting();
        openUnlockedVault();
    }
    static std::shared_ptr<ItemInterationController> reread(const std::string& itemID) {
        return InteractionControllers::itemICWithItemID(*ContextManagement::sharedInstance(), itemID);
    }

    // The row of the field named so, as the detail filled it.
    std::shared_ptr<ItemReadValueTableViewCell> rowNamed(ItemDetailTableViewController& detail,
                                                         const std::string& fieldName) {
        auto table = detail.tableView();
        for (long s = 0; s < table->numberOfSections(); ++s)
            for (long r = 0; r < table->numberOfRowsInSection(s); ++r) {
                if (!table->cellForRowAtIndexPath({s, r}))
                    table->scrollToRowAtIndexPath({s, r}, platform::UITableViewScrollPosition::Middle, false);
                auto cell = std::dynamic_pointer_cast<ItemReadValueTableViewCell>(
                    table->cellForRowAtIndexPath({s, r}));
                if (cell && cell->fieldIC() && cell->fieldIC()->name() == fieldName) return cell;
            }
        return nullptr;
    }

    static std::optional<std::string> pasteboard() { return platform::UIPasteboard::generalPasteboard()->string(); }

    // Writes the key window as "screenshots/ui-edit/<file>" (a PNG).
    std::filesystem::path writeScreen(const std::string& file) {
        const std::filesystem::path folder = screenshotsFolder() / "ui-edit";
        std::filesystem::create_directories(folder);
        std::string error;
        EXPECT_TRUE(presenter.writeScreenshot((folder / file).string(), &error)) << error;
        return folder / file;
    }

    std::shared_ptr<ItemInterationController> login;
    std::shared_ptr<platform::UIViewController> list;
};

}  // namespace kestrin::test
