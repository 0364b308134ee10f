// What an item list closes when its store hears of an item deletion: the
// screen of the deleted item, and nothing else (the editor of a new item and
// the screen of another item stay, with what the user typed there).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "items/ItemInterationController.h"
#include "platform/uikit/UINavigationController.h"
#include "store/ContextObject+FileChanges.h"
#include "tests/ui/browse/BrowseScreenFixture.h"
#include "ui/browse/DisplayModeFactory.h"
#include "ui/edit/ItemDetailTableViewController.h"
#include "ui/edit/ItemEditTableViewController.h"

namespace kestrin::test {
namespace {

class MultipleItemViewControllerDeletionTest : public BrowseScreenTest {
protected:
    void SetUp() override {
        BrowseScreenTest::SetUp();
        DisplayModeFactory::setCurrentDisplayMode(*DisplayModeFactory::userOrderList(true));
    }
    void openItem(MultipleItemViewController& container, const std::shared_ptr<ItemInterationController>& item) {
        auto path = container.dataModel()->indexPathForItemIC(item);
        ASSERT_TRUE(path);
        container.didSelectItemAtIndexPath(*path);
        settle(1);
    }
    // The controller shown on top of what the list presents.
    std::shared_ptr<platform::UIViewController> shownOverTheList() {
        auto navigation = std::dynamic_pointer_cast<platform::UINavigationController>(topPresented());
        return navigation ? navigation->topViewController() : nullptr;
    }
    enum class Screen { detail, editor, newItem };
    // Opens a screen over the list; into an editor, text is typed.
    void open(Screen screen, MultipleItemViewController& container, const std::shared_ptr<ItemInterationController>& item) {
        if (screen == Screen::newItem) {
            container.createItem({});
            settle(1);
            run("tap Regular Web Account");
            settle(1);
            auto editor = std::dynamic_pointer_cast<ItemEditTableViewController>(shownOverTheList());
            ASSERT_TRUE(editor && editor->isCreationMode());
        } else {
            openItem(container, item);
            if (screen == Screen::detail) return;
            run("tap Edit");
            settle(1);
            ASSERT_TRUE(std::dynamic_pointer_cast<ItemEditTableViewController>(shownOverTheList()));
            run("tap Username");
        }
        run("type typed@edit.com");
    }
    // As the synchronisation engine reports it: the item's folder went away.
    void folderRemoved(const std::string& itemID) {
        FileChanges::itemDidDeleteAtUrl(local(), itemFolder(*local(), kCategoryID, itemID));
        settle(1);
    }
};

TEST_F(MultipleItemViewControllerDeletionTest, OnlyTheScreenOfTheDeletedItemCloses) {
    struct Case {
        std::string name;
        Screen screen;
        bool deleteTheShownItem;
        // This device deleted the item before opening the screen: what is
        // heard then is its own removal coming back from the engine.
        bool deletedHereFirst;
        bool closes;
    };
    const std::vector<Case> cases = {
        {"the detail of the deleted item", Screen::detail, true, false, true},
        {"the editor of the deleted item", Screen::editor, true, false, true},
        {"the detail of another item", Screen::detail, false, false, false},
        {"the editor of another item", Screen::editor, false, false, false},
        {"the editor of a new item", Screen::newItem, false, false, false},
        {"the editor of a new item, after a deletion here", Screen::newItem, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto kept = addLogin({"Kept", std::string("kept@kept.com")});
        auto gone = addLogin({"Gone", std::string("gone@gone.com")});
        const std::string goneID = *gone->itemID();
        if (c.deletedHereFirst) {
            ASSERT_TRUE(gone->deleteItem());
            settle(1);
        }
        auto container = showContainer(categoryIC());
        open(c.screen, *container, c.deleteTheShownItem ? gone : kept);
        if (::testing::Test::HasFatalFailure()) return;
        auto before = shownOverTheList();
        ASSERT_TRUE(before);
        const bool typed = std::dynamic_pointer_cast<ItemEditTableViewController>(before) != nullptr;
        folderRemoved(goneID);
        if (c.closes) {
            EXPECT_EQ(topPresented(), navigation) << "closed";
        } else {
            EXPECT_EQ(shownOverTheList(), before) << "still shown";
            if (typed) {
                EXPECT_NE(screenText().find("typed@edit.com"), std::string::npos) << screenText();
            }
        }
        for (const auto& item : container->dataModel()->allItemICs())
            EXPECT_FALSE(item->hasItemID(goneID)) << "the list follows the deletion";
        if (auto presented = topPresented(); presented != navigation) {
            presented->presentingViewController()->dismissViewControllerAnimated(false);
            settle(1);
        }
    }
}

}  // namespace
}  // namespace kestrin::test
