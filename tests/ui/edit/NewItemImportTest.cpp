// The menu's direct imports: a file of the "Files" provider becomes an item
// at once, a refused one says why, and the all-items view asks for a
// category first.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "items/ItemICList.h"
#include "items/SmartViewFactory.h"
#include "platform/ubiquity/UbiquityContainer.h"
#include "platform/uikit/UIDocumentMenuViewController.h"
#include "platform/uikit/UIDocumentPickerViewController.h"
#include "platform/uikit/UIImagePickerController.h"
#include "store/EncFileManagement.h"
#include "store/ContextManagement.h"
#include "store/Vault.h"
#include "tests/ui/edit/NewItemMenuFixture.h"
#include "ui/edit/CategoryPickerTableViewController.h"
#include "ui/edit/NewItemImport.h"

namespace kestrin::test {
namespace {

// Drives the import both ways: through the menu's rows and pickers as a person would, and by
// direct calls on the menu's import object. The tests compare the category's titles before and
// after, so an import that wrongly adds, drops or renames an item shows up as a changed list.
class NewItemImportTest : public NewItemMenuTest {
protected:
    void SetUp() override {
        NewItemMenuTest::SetUp();
        // The base class registers the menu's own storyboard; the category picker that an import
        // may present needs this second one.
        CategoryPickerTableViewController::registerStoryboard();
    }
    void TearDown() override {
        // The picker starts the cloud drive's agent for the device of its time.
        platform::UbiquityContainer::stopSharedAgent();
        // The base teardown comes last, since it drops the menu and the window fixture that the
        // steps above still run under.
        NewItemMenuTest::TearDown();
    }

    // Puts a file where the document picker looks for its choices. It must run before
    // pickFromFiles(), which selects the file by this same name. The folder is created first
    // because it may not exist yet; an existing one is left as it is.
    static void putProviderFile(const std::string& name, const std::string& content) {
        const auto folder = platform::UIDocumentPickerViewController::providerFolder();
        std::filesystem::create_directories(folder);
        platform::NSFileManager::writeAtomically(folder / name, platform::Bytes(content.begin(), content.end()));
    }

    // Taps "files", picks the provider, then the file, as a person would.
    void pickFromFiles(const std::string& name) {
        // The arguments are section, then row, the reverse of indexPathForRow(row, section) that
        // selectRow() calls inside.
        selectRow(2, 2);
        auto providers = std::dynamic_pointer_cast<platform::UIDocumentMenuViewController>(
            navigation->presentedViewController());
        // A failed ASSERT leaves just this helper, not the test that called it; the test then goes
        // on to its own checks.
        ASSERT_TRUE(providers);
        const auto choices = providers->choiceTitles();
        ASSERT_FALSE(choices.empty());
        ASSERT_TRUE(providers->userChose(choices.front()));
        // The provider menu has to give way to the document picker before
        // presentedViewController() is read again, or the cast below would meet the old screen.
        settle(1);
        auto picker = std::dynamic_pointer_cast<platform::UIDocumentPickerViewController>(
            navigation->presentedViewController());
        ASSERT_TRUE(picker);
        // An EXPECT, so a changed list of types is reported but the pick still goes on. Adding or
        // removing a supported type means changing this number.
        EXPECT_EQ(picker->documentTypes().size(), 30u) << "the supported types, backups left out";
        ASSERT_TRUE(picker->userPicked(name));
        settle(1);
    }

    // The titles of the category's items, read afresh from the store.
    static std::vector<std::string> titlesIn(const std::shared_ptr<CategoryInteractionController>& category) {
        // Builds a new controller from the category's ID, so that a list held by the one passed in
        // cannot hide a change. The category must have an ID. An unknown category gives an empty
        // list, and an item without a title counts as "", which keeps the size equal to the number
        // of items.
        auto fresh = categoryIC(*category->catID());
        std::vector<std::string> titles;
        if (!fresh) return titles;
        const auto items = fresh->itemICInCategory();
        for (size_t i = 0; i < items.size(); ++i) titles.push_back(items[i]->title().value_or(""));
        return titles;
    }
};

TEST_F(NewItemImportTest, APickedPDFBecomesAnItemTitledWithItsFileName) {
    putProviderFile("manual.pdf", "%PDF-1.4\n%%EOF\n");
    openMenu();
    // Taken before the pick, as the fixture's vault may already hold items; the test counts from
    // there and not from zero.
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
    // Compares the whole list and not just its size, so a renamed or replaced item would fail as
    // well.
    EXPECT_EQ(titlesIn(categoryIC()), before) << "nothing is made";
}

TEST_F(NewItemImportTest, TheAllItemsViewAsksForACategoryFirst) {
    putProviderFile("notes.txt", "hello");
    // Built by hand because openMenu() sets the local category as context, and with a category in
    // place no choice would be asked. The all-items view must be set before show().
    auto board = platform::UIStoryboard::storyboardWithName(CreateNewCardViewController::kStoryboardName);
    navigation = std::dynamic_pointer_cast<platform::UINavigationController>(board->instantiateInitialViewController());
    menu = std::dynamic_pointer_cast<CreateNewCardViewController>(navigation->topViewController());
    auto all = SmartViewFactory(Vault::app()).createSmartViewAll();
    ASSERT_TRUE(NewItemImport::needsCategoryChoice(all));
    EXPECT_FALSE(NewItemImport::needsCategoryChoice(categoryIC()));
    menu->setCreationContext({all, {}});
    show(navigation);
    const auto before = titlesIn(categoryIC());
    pickFromFiles("notes.txt");
    // presentedTop() looks inside a presented navigation controller, so the cast works whether or
    // not the picker is wrapped in one.
    auto picker = std::dynamic_pointer_cast<CategoryPickerTableViewController>(presentedTop());
    ASSERT_TRUE(picker) << "the category is asked first";
    EXPECT_EQ(picker->title(), "Select a category");
    EXPECT_EQ(titlesIn(categoryIC()), before) << "nothing before the choice";
    // Answers for the picker without tapping a row. The file is not passed again, so the import
    // must have kept it since the pick.
    menu->import()->categoryPickerControllerDidSelectCategory(*picker, categoryIC());
    settle(1);
    auto titles = titlesIn(categoryIC());
    EXPECT_NE(std::find(titles.begin(), titles.end(), "notes.txt"), titles.end());
    // Compared by ID and not by pointer, since two controllers can stand for the same category.
    EXPECT_EQ(menu->creationContext().catIC->catID(), categoryIC()->catID()) << "the context takes the choice";
}

TEST_F(NewItemImportTest, ANameThatIsNoFileNameIsRefused) {
    openMenu();
    // The last path component is "..", which names a folder and can't serve as a file name. The
    // direct call is needed because the picker takes the name of a file in its folder.
    menu->import()->processItemImportFromURL("/tmp/..", {});
    settle(1);
    ASSERT_TRUE(presentedAlert());
    EXPECT_EQ(presentedAlert()->message(), NewItemImport::kRefusedMessage);
}

// The camera's photos and movies, taken with the platform's camera picker.
class CameraImportTest : public NewItemImportTest {
protected:
    void SetUp() override {
        NewItemImportTest::SetUp();
        // The picker's place in the picture sequence outlasts a test, so it goes back to the start
        // here; the base class resets a different sequence, that of the still image output.
        platform::UIImagePickerController::resetSequence();
        // Access is granted up front so that the camera row leads straight to the picker.
        ASSERT_TRUE(platform::AVCaptureDevice::setAuthorizationStatus(platform::AVAuthorizationStatus::Authorized));
    }
    // Gives null when another screen is on top, so callers check the result before taking a
    // picture.
    std::shared_ptr<platform::UIImagePickerController> openCameraPicker() {
        selectRow(1, 1);
        return std::dynamic_pointer_cast<platform::UIImagePickerController>(presentedTop());
    }
};

TEST_F(CameraImportTest, TwoPhotosGetConsecutiveNamesWithoutTheirExtension) {
    putBackCameraPicture("1.jpg");
    putBackCameraPicture("2.jpg");
    std::vector<std::string> added;
    for (int shot = 0; shot < 2; ++shot) {
        openMenu();
        // Taken anew for each shot, so the second comparison does not count the first photo as
        // new.
        const auto before = titlesIn(categoryIC());
        auto picker = openCameraPicker();
        ASSERT_TRUE(picker);
        ASSERT_TRUE(picker->takePicture());
        // Storing may take several turns of the run loop, so the store is asked repeatedly instead
        // of after one fixed wait.
        ASSERT_TRUE(settleUntil([&] { return titlesIn(categoryIC()).size() == before.size() + 1; }, 5));
        // Collects just the titles that were not there before. If the second photo reused the
        // first one's name, nothing would be added and the count of two below would fail.
        for (const auto& title : titlesIn(categoryIC()))
            if (std::find(before.begin(), before.end(), title) == before.end()) added.push_back(title);
    }
    ASSERT_EQ(added.size(), 2u);
    ASSERT_EQ(added[0].rfind("IMG_", 0), 0u) << added[0];
    EXPECT_EQ(added[0].find(".jpg"), std::string::npos) << "the title has no extension";
    // Skips the four characters of "IMG_" and reads the number: "IMG_12" gives 12, so the next
    // title must be "IMG_13". The expected number is written without leading zeros.
    const int first = std::stoi(added[0].substr(4));
    EXPECT_EQ(added[1], "IMG_" + std::to_string(first + 1));
}

TEST_F(CameraImportTest, AMovieIsStoredAndItsPlainCopyRemoved) {
    const auto folder = platform::AVCaptureDevice::folderForPosition(platform::AVCaptureDevicePosition::Back);
    std::filesystem::create_directories(folder);
    // The clip is 4096 equal bytes and no playable movie: the test covers storing and naming, not
    // playback.
    platform::NSFileManager::writeAtomically(folder / "clip.mov", platform::Bytes(4096, 0x5A));
    openMenu();
    const auto before = titlesIn(categoryIC());
    auto picker = openCameraPicker();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(picker->takePicture());
    ASSERT_TRUE(settleUntil([&] { return titlesIn(categoryIC()).size() == before.size() + 1; }, 5));
    std::string added;
    for (const auto& title : titlesIn(categoryIC()))
        if (std::find(before.begin(), before.end(), title) == before.end()) added = title;
    // With no new title found, the string is still empty and this prefix check fails.
    EXPECT_EQ(added.rfind("VID_", 0), 0u) << added;
    EXPECT_EQ(added.find(".mov"), std::string::npos);
    // Looked at after the item has appeared, as the plain copy may still be in use until then.
    // Subfolders are not searched, and a missing temporary folder would throw.
    for (const auto& entry : std::filesystem::directory_iterator(EncFileManagement::dirTemp()))
        EXPECT_NE(entry.path().extension(), ".mov") << "no plain movie left behind: " << entry.path();
}

TEST_F(CameraImportTest, TheAllItemsViewAsksForACategoryBeforeThePhotoIsStored) {
    putBackCameraPicture("1.jpg");
    auto board = platform::UIStoryboard::storyboardWithName(CreateNewCardViewController::kStoryboardName);
    navigation = std::dynamic_pointer_cast<platform::UINavigationController>(board->instantiateInitialViewController());
    menu = std::dynamic_pointer_cast<CreateNewCardViewController>(navigation->topViewController());
    menu->setCreationContext({SmartViewFactory(Vault::app()).createSmartViewAll(), {}});
    show(navigation);
    const auto before = titlesIn(categoryIC());
    auto picker = openCameraPicker();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(picker->takePicture());
    // Gives a photo stored too early the time to show up, so that the unchanged list below means
    // something.
    settle(1);
    auto categories = std::dynamic_pointer_cast<CategoryPickerTableViewController>(presentedTop());
    ASSERT_TRUE(categories);
    EXPECT_EQ(titlesIn(categoryIC()), before);
    // Just the category is handed over; the photo taken before must have been kept until now.
    menu->import()->categoryPickerControllerDidSelectCategory(*categories, categoryIC());
    ASSERT_TRUE(settleUntil([&] { return titlesIn(categoryIC()).size() == before.size() + 1; }, 5));
}

}  // namespace
}  // namespace kestrin::test
