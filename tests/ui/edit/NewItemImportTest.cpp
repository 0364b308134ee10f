// The menu's direct imports: a file of the "Files" provider becomes an item
// at once, a refused one says why, and the all-items view asks for a
// category first.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "items/ContextManagement+InteractionControllers.h"
#include "items/SmartViewFactory.h"
#include "platform/foundation/NSPredicate.h"
#include "platform/uikit/UIDocumentMenuViewController.h"
#include "platform/uikit/UIDocumentPickerViewController.h"
#include "store/ContextManagement.h"
#include "tests/ui/edit/NewItemMenuFixture.h"
#include "ui/edit/CategoryPickerTableViewController.h"
#include "ui/edit/NewItemImport.h"

namespace kestrin::test {
namespace {

class NewItemImportTest : public NewItemMenuTest {
protected:
    void SetUp() override {
        NewItemMenuTest::SetUp();
        CategoryPickerTableViewController::registerStoryboard();
    }

    static void putProviderFile(const std::string& name, const std::string& content) {
        const auto folder = platform::UIDocumentPickerViewController::providerFolder();
        std::filesystem::create_directories(folder);
        platform::NSFileManager::writeAtomically(folder / name, platform::Bytes(content.begin(), content.end()));
    }

    // Taps "files", picks the provider, then the file, as a person would.
    void pickFromFiles(const std::string& name) {
        selectRow(2, 2);
        auto providers = std::dynamic_pointer_cast<platform::UIDocumentMenuViewController>(
            navigation->presentedViewController());
        ASSERT_TRUE(providers);
        const auto choices = providers->choiceTitles();
        ASSERT_FALSE(choices.empty());
        ASSERT_TRUE(providers->userChose(choices.front()));
        settle(1);
        auto picker = std::dynamic_pointer_cast<platform::UIDocumentPickerViewController>(
            navigation->presentedViewController());
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->documentTypes().size(), 30u) << "the supported types, backups left out";
        ASSERT_TRUE(picker->userPicked(name));
        settle(1);
    }

    static std::vector<std::string> titlesIn(const std::shared_ptr<CategoryInteractionController>& category) {
        auto registry = ContextManagement::sharedInstance();
        auto items = itemICsInContext(*registry, *category->context(),
                                      platform::NSPredicate::predicateWithFormat(
                                          "categoryId == %@", {platform::Value(category->catID())}),
                                      std::nullopt);
        std::vector<std::string> titles;
        if (items)
            for (const auto& item : *items) titles.push_back(item->title().value_or(""));
        return titles;
    }
};

TEST_F(NewItemImportTest, APickedPDFBecomesAnItemTitledWithItsFileName) {
    putProviderFile("manual.pdf", "%PDF-1.4\n%%EOF\n");
    openMenu();
    const auto before = titlesIn(categoryIC());
    pickFromFiles("manual.pdf");
    auto titles = titlesIn(categoryIC());
    ASSERT_EQ(titles.size(), before.size() + 1);
    EXPECT_NE(std::find(titles.begin(), titles.end(), "manual.pdf"), titles.end()) << "the extension stays";
    EXPECT_FALSE(window->rootViewController()->presentedViewController()) << "the menu closed";
}

TEST_F(NewItemImportTest, APickedBackupIsRefusedWithTheMessage) {
    putProviderFile("vault.vqbx", "PK\x03\x04");
    openMenu();
    const auto before = titlesIn(categoryIC());
    pickFromFiles("vault.vqbx");
    auto alert = presentedAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), NewItemImport::kRefusedMessage);
    EXPECT_EQ(titlesIn(categoryIC()), before) << "nothing is made";
}

TEST_F(NewItemImportTest, TheAllItemsViewAsksForACategoryFirst) {
    putProviderFile("notes.txt", "hello");
    auto board = platform::UIStoryboard::storyboardWithName(CreateNewCardViewController::kStoryboardName);
    navigation = std::dynamic_pointer_cast<platform::UINavigationController>(board->instantiateInitialViewController());
    menu = std::dynamic_pointer_cast<CreateNewCardViewController>(navigation->topViewController());
    auto all = SmartViewFactory::createSmartViewAll();
    ASSERT_TRUE(NewItemImport::needsCategoryChoice(all));
    EXPECT_FALSE(NewItemImport::needsCategoryChoice(categoryIC()));
    menu->setCreationContext({all, {}});
    show(navigation);
    const auto before = titlesIn(categoryIC());
    pickFromFiles("notes.txt");
    auto picker = std::dynamic_pointer_cast<CategoryPickerTableViewController>(presentedTop());
    ASSERT_TRUE(picker) << "the category is asked first";
    EXPECT_EQ(picker->title(), "Select a category");
    EXPECT_EQ(titlesIn(categoryIC()), before) << "nothing before the choice";
    menu->import()->categoryPickerControllerDidSelectCategory(*picker, categoryIC());
    settle(1);
    auto titles = titlesIn(categoryIC());
    EXPECT_NE(std::find(titles.begin(), titles.end(), "notes.txt"), titles.end());
    EXPECT_EQ(menu->creationContext().catIC->catID(), categoryIC()->catID()) << "the context takes the choice";
}

TEST_F(NewItemImportTest, ANameThatIsNoFileNameIsRefused) {
    openMenu();
    menu->import()->processItemImportFromURL("/tmp/..", {});
    settle(1);
    ASSERT_TRUE(presentedAlert());
    EXPECT_EQ(presentedAlert()->message(), NewItemImport::kRefusedMessage);
}

}  // namespace
}  // namespace kestrin::test
