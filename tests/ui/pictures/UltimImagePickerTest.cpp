// The picture picker: its rows per caller, the layout without network, the
// camera and photo-library paths with their permissions, the icon grid and
// the shaping of what it hands to the editor.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "media/UltimImagePickerDelegate.h"
#include "ui/pictures/CameraControllerDoubleSide.h"
#include "ui/pictures/ImagePickerCollection.h"
#include "ui/pictures/LibraryPickerCollection.h"
#include "ui/pictures/LibraryPickerCollectionDelegate.h"
#include "ui/pictures/UltimImagePicker.h"
#include "platform/dispatch/Settling.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/graphics/UIImage.h"
#include "platform/media/PHPhotoLibrary.h"
#include "platform/uikit/media/PHAssetPickerController.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "tests/support/SettleUntil.h"
#include "tests/ui/pictures/ImageSearchServer.h"
#include "tests/ui/pictures/PicturesFixture.h"

namespace kestrin::test {
namespace {

using platform::NSIndexPath;

// Records what the screens report so that a test can check it afterwards. It serves both delegate
// interfaces, and both image callbacks append to the same `images`, so a test reads its result the
// same way whether the picker or an album grid produced it. Nothing is filtered: a null image is
// stored too, which makes the size of `images` the number of calls, not the number of pictures.
class Choices : public UltimImagePickerDelegate, public LibraryPickerCollectionDelegate {
public:
    // Appends to both lists in step, so `thirdArguments[i]` belongs to `images[i]` as long as the
    // album grid callback below, which fills `images` alone, is not used on the same object.
    void ultimateImagePickerSelectedImage(platform::UIViewController&, const std::shared_ptr<platform::UIImage>& image,
                                          const std::shared_ptr<platform::UIViewController>& third) override {
        images.push_back(image);
        thirdArguments.push_back(third);
    }
    void ultimateImagePickerSelectedIconName(platform::UIViewController&, const std::string& name) override {
        icons.push_back(name);
    }
    void LibraryPickerCollectionSelectedImage(LibraryPickerCollection&, const std::shared_ptr<platform::UIImage>& image) override {
        images.push_back(image);
    }
    // A null entry is a real report: it is how the "No image" button asks for the picture to be
    // removed. Check the size first, then whether the entry is set.
    std::vector<std::shared_ptr<platform::UIImage>> images;
    std::vector<std::shared_ptr<platform::UIViewController>> thirdArguments;
    std::vector<std::string> icons;
};

// Drives the picker without touches: a test sets the device state, calls `open`, picks a row with
// `select`, then reads `choices`, `alert` or the top of the navigation stack. Permissions, library
// files and network status have to be set before the step that reads them.
class UltimImagePickerTest : public PicturesTest {
protected:
    // The storyboard is registered here because `open` looks it up by name, and the server is
    // given its answers before a picker can search.
    void SetUp() override {
        PicturesTest::SetUp();
        UltimImagePicker::registerStoryboard();
        server = std::make_unique<ImageSearchServer>();
        nlohmann::json six = nlohmann::json::array();
        // Six results are more than the four the picker keeps, so the offline test can see the
        // cut: with four or fewer it would pass even if nothing were dropped.
        for (int i = 0; i < 6; ++i) six.push_back(server->item("s" + std::to_string(i) + ".png"));
        server->answerSearchWithResult("*", six);
        // Gives the back camera a 4:3 picture to capture; the camera test relies on its size
        // differing from the shaped result.
        putCameraPicture(platform::AVCaptureDevicePosition::Back, "1.jpg", twoColourJPEG(640, 480));
    }
    void TearDown() override {
        server.reset();
        PicturesTest::TearDown();
    }
    // The picker as the category editor (icons) or the item editor ("No image") sets it up.
    void open(bool forCategory, bool suggestions = true) {
        // May be called several times in one test: each call replaces `picker`, `choices` and
        // `navigation`, so reports from an earlier picker do not count towards the next.
        auto storyboard = platform::UIStoryboard::storyboardWithName(UltimImagePicker::kStoryboardName);
        ASSERT_TRUE(storyboard);
        auto nav = std::dynamic_pointer_cast<platform::UINavigationController>(storyboard->instantiateInitialViewController());
        ASSERT_TRUE(nav);
        picker = std::dynamic_pointer_cast<UltimImagePicker>(nav->topViewController());
        ASSERT_TRUE(picker);
        choices = std::make_shared<Choices>();
        picker->setDelegate(choices);
        // The settings are made before `show`, so the first layout and the first suggestion search
        // already use them. "Garden" is also the text the offline test looks for in the server's
        // request list.
        picker->setSearchCriteria(forCategory ? "Garden" : "Water board");
        picker->setUseIcons(forCategory);
        // The order matters: the icon grid test taps item 2 and expects the third name.
        picker->setIconsList({"IconCategory_Box.png", "IconCategory_Star.png", "IconCategory_Home.png"});
        picker->setUseGoogleSuggestions(suggestions);
        picker->setEnableClearImage(!forCategory);
        // The storyboard brings its own navigation controller, so `showInNavigation` would wrap it
        // twice. The member still has to be set, because `presented` and `top` read it.
        navigation = nav;
        show(nav);
    }
    // Reads the last section, not a fixed index: "More" is second when suggestions are on and the
    // sole section when they are off.
    std::vector<std::string> moreTitles() const {
        std::vector<std::string> titles;
        for (const auto& row : picker->dataContent().back()) titles.push_back(row.title);
        return titles;
    }
    // Looks a row up by title, since its index depends on the caller: "Search" is row 3 for a
    // category, but row 2 for an item, which has no "Choose Icon".
    NSIndexPath moreRow(const std::string& title) const {
        const auto& rows = picker->dataContent().back();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].title == title) return NSIndexPath::indexPathForRow(long(i), long(picker->dataContent().size() - 1));
        // ASSERT macros need a function returning void, so a missing title is recorded as a
        // failure and a default path is returned.
        ADD_FAILURE() << "no row " << title;
        return {};
    }
    // Follows the order a table view uses: the row is first offered to the will-select method, and
    // a refused one, such as "Search" without network, never reaches did-select. The settling
    // afterwards gives pushed or presented screens time to appear.
    void select(const std::string& title) {
        auto path = moreRow(title);
        auto table = picker->tableView();
        if (picker->tableViewWillSelectRowAtIndexPath(*table, path)) picker->tableViewDidSelectRowAtIndexPath(*table, path);
        settle(1);
    }
    // Null both when nothing is presented and when the presented screen is not an alert.
    std::shared_ptr<platform::UIAlertController> alert() const {
        return std::dynamic_pointer_cast<platform::UIAlertController>(presented());
    }

    std::shared_ptr<UltimImagePicker> picker;
    std::shared_ptr<Choices> choices;
    // The search service on this machine: six results for every text.
    std::unique_ptr<ImageSearchServer> server;
};

TEST_F(UltimImagePickerTest, ACategoryIsOfferedIconsAndSuggestionsAnItemNoIconsButNoImage) {
    open(true);
    EXPECT_EQ(picker->title(), "Image");
    EXPECT_EQ(picker->sectionsDescription(), (std::vector<std::string>{"Suggestions", "More"}));
    EXPECT_EQ(moreTitles(), (std::vector<std::string>{"Take Picture", "Library", "Choose Icon", "Search"}));
    EXPECT_FALSE(picker->navigationItem()->rightBarButtonItem());
    photograph("picker-category.png");

    // Suggestions are off as well this time, which leaves one section and therefore no need for
    // section titles.
    open(false, false);
    EXPECT_EQ(moreTitles(), (std::vector<std::string>{"Take Picture", "Library", "Search"}));
    EXPECT_EQ(picker->sectionsDescription(), (std::vector<std::string>{"More"}));
    EXPECT_FALSE(picker->tableViewTitleForHeaderInSection(*picker->tableView(), 0)) << "no titles without suggestions";
    auto clear = picker->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->title(), "No image");
    ASSERT_TRUE(clear->tintColor);
    EXPECT_EQ(*clear->tintColor, platform::UIColor::redColor());
    photograph("picker-item.png");
    // The button reports through the same callback as a chosen picture, with a null image; the
    // size check proves that the call was made at all.
    clear->performAction();
    ASSERT_EQ(choices->images.size(), 1u);
    EXPECT_FALSE(choices->images.front()) << "no image: remove the picture";
}

TEST_F(UltimImagePickerTest, WithoutNetworkTheSuggestionsHideAndSearchIsDimmedUntilItComesBack) {
    // Counts the requests made for this category's text only, by exact match, so other traffic to
    // the server does not disturb the numbers.
    auto searches = [&] {
        int count = 0;
        for (const auto& request : server->requests()) count += request == "search:Garden";
        return count;
    };
    // Set before `open`, so the picker starts offline and its very first layout must already skip
    // the search.
    ASSERT_TRUE(platform::Reachability::setDeviceStatus(platform::NetworkStatus::NotReachable));
    open(true);
    auto table = picker->tableView();
    EXPECT_TRUE(picker->isInternetUnavalaible());
    EXPECT_EQ(searches(), 0) << "nothing asked without network";
    // The suggestion row still exists without network; it is hidden by a height of zero, and the
    // footer text explains why.
    EXPECT_EQ(picker->tableViewHeightForRowAtIndexPath(*table, NSIndexPath::indexPathForRow(0, 0)), 0);
    EXPECT_EQ(picker->tableViewTitleForFooterInSection(*table, 0), "No internet available");
    EXPECT_FALSE(picker->tableViewWillSelectRowAtIndexPath(*table, moreRow("Search")));
    auto searchCell = picker->tableViewCellForRowAtIndexPath(*table, moreRow("Search"));
    EXPECT_EQ(searchCell->textLabel()->alpha(), 0.3);
    EXPECT_EQ(searchCell->detailTextLabel()->text(), "No internet available");
    EXPECT_EQ(searchCell->accessoryType(), platform::UITableViewCellAccessoryType::None);
    photograph("picker-offline.png");

    ASSERT_TRUE(platform::Reachability::setDeviceStatus(platform::NetworkStatus::ReachableViaWiFi));
    settle(1);
    EXPECT_FALSE(picker->isInternetUnavalaible());
    // The same picker recovers without being reopened. Of the server's six results, four are kept.
    ASSERT_TRUE(settleUntil([&] { return picker->googleImagesMetadata().size() == 4; })) << "at most four";
    EXPECT_EQ(searches(), 1);
    EXPECT_GT(picker->tableViewHeightForRowAtIndexPath(*table, NSIndexPath::indexPathForRow(0, 0)), 0);
    EXPECT_FALSE(picker->tableViewTitleForFooterInSection(*table, 0));
    EXPECT_TRUE(picker->tableViewWillSelectRowAtIndexPath(*table, moreRow("Search")));
    // Going from Wi-Fi to mobile data is still a status change, so the picker searches again and
    // the count goes from 1 to 2.
    ASSERT_TRUE(platform::Reachability::setDeviceStatus(platform::NetworkStatus::ReachableViaWWAN));
    settle(1);
    ASSERT_TRUE(settleUntil([&] { return searches() == 2; })) << "another reachable status lays out again";
}

TEST_F(UltimImagePickerTest, TakingAPictureNeedsTheCameraPermissionElseANotice) {
    struct Case {
        const char* name;
        platform::AVAuthorizationStatus status;
        // The user's reply if the system asks. It matters only for NotDetermined: the denied case
        // carries true and must still end on the notice.
        bool answer;
        bool camera;
    };
    const Case cases[] = {
        {"allowed", platform::AVAuthorizationStatus::Authorized, true, true},
        {"asked, yes", platform::AVAuthorizationStatus::NotDetermined, true, true},
        {"asked, no", platform::AVAuthorizationStatus::NotDetermined, false, false},
        {"denied", platform::AVAuthorizationStatus::Denied, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(platform::AVCaptureDevice::setAuthorizationStatus(c.status, c.answer));
        open(true);
        select("Take Picture");
        // Waits for either outcome, an alert presented or a screen pushed. The result is not
        // checked here because the expectations below tell which one came.
        settleUntil([&] { return bool(presented()) || navigation->viewControllers().size() > 1; });
        settle(1);
        auto camera = std::dynamic_pointer_cast<CameraControllerDoubleSide>(navigation->topViewController());
        EXPECT_EQ(bool(camera), c.camera);
        if (c.camera) continue;
        ASSERT_TRUE(alert());
        EXPECT_EQ(alert()->title(), "Notice");
        EXPECT_EQ(alert()->message(), "To take a photo, please allow Kestrin to acces your camera.");
    }
}

TEST_F(UltimImagePickerTest, APhotoFromTheCameraComesShapedForTheCaller) {
    open(false);
    select("Take Picture");
    auto camera = std::dynamic_pointer_cast<CameraControllerDoubleSide>(navigation->topViewController());
    ASSERT_TRUE(camera);
    camera->captureNow();
    // The capture button no longer taking touches is the sign that the picture has been taken;
    // only then is there one to use.
    settleUntil([&] { return !camera->fullSizeCaptureButton()->isUserInteractionEnabled(); }, 3);
    settle(1);
    camera->useButtonPressed();
    ASSERT_EQ(choices->images.size(), 1u);
    ASSERT_TRUE(choices->images.front());
    const double scale = platform::UIScreen::mainScreen()->scale();
    // The item editor gets a fixed size whatever the source: the 640 x 480 capture becomes 260 x
    // 180 at a screen scale of 2.
    EXPECT_EQ(choices->images.front()->size(), (platform::CGSize{130 * scale, 90 * scale})) << "a card picture";
    EXPECT_FALSE(choices->thirdArguments.front());
    EXPECT_EQ(navigation->topViewController(), camera) << "closing is the caller's business";
}

TEST_F(UltimImagePickerTest, TheLibraryAsksItsPermissionAndHandsOverTheFirstPhotoShaped) {
    // One good photo, one movie and one file with a photo's extension but undecodable bytes. The
    // library lists two of them, as the broken picture shows up only when it is tapped.
    putLibraryFile("IMG_0001.JPG", twoColourJPEG(400, 300), 60);
    putLibraryFile("MOV_0002.MOV", platform::Bytes(100, 0), 30);
    putLibraryFile("IMG_0003.PNG", platform::Bytes{1, 2, 3}, 10);

    ASSERT_TRUE(platform::PHPhotoLibrary::setAuthorizationStatus(platform::PHAuthorizationStatus::Denied));
    open(true);
    select("Library");
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message(),
              "To add photos and videos, allow Kestrin to access your photo library in your iPhone settings.");
    // A fresh shared application records the opened URLs, so it must be in place before the
    // alert's button is tapped; it is reset before the second half of the test.
    auto application = std::make_shared<platform::UIApplication>();
    platform::UIApplication::setSharedApplication(application);
    application->setCanOpenURLScheme("app-settings", true);  // the system Settings
    for (const auto& action : alert()->actions())
        if (action->title() == "Setting") alert()->actionTapped(action);
    settle(1);
    EXPECT_EQ(application->openedURLs(), (std::vector<std::string>{UltimImagePicker::kSettingsURL}));
    platform::UIApplication::resetSharedApplication();

    // Now the system asks and the user agrees, so the library must open instead of the alert.
    ASSERT_TRUE(platform::PHPhotoLibrary::setAuthorizationStatus(platform::PHAuthorizationStatus::NotDetermined, true));
    open(true);
    select("Library");
    ASSERT_TRUE(settleUntil([&] { return bool(presented()); }));
    settle(1);
    auto libraryNavigation = std::dynamic_pointer_cast<platform::UINavigationController>(presented());
    ASSERT_TRUE(libraryNavigation);
    auto library = std::dynamic_pointer_cast<platform::PHAssetPickerController>(libraryNavigation->topViewController());
    ASSERT_TRUE(library);
    EXPECT_FALSE(library->allowsMultipleSelection());
    EXPECT_EQ(library->assets().size(), 2u) << "photos only";
    EXPECT_EQ(library->numberOfColumnsInLandscape(), 7);
    photograph("library-picker.png");

    runCommand("tap IMG_0003.PNG", 1);  // bytes that do not decode
    // No callback is expected, so there is no event to wait for: pending work is left to finish
    // before the absence of a report is checked.
    EXPECT_TRUE(settleUntil(platform::Settling::isSettled));
    settle(1);
    EXPECT_TRUE(choices->images.empty()) << "nothing came: no call";
    EXPECT_TRUE(presented()) << "the library stays open";

    runCommand("tap IMG_0001.JPG", 1);
    ASSERT_TRUE(settleUntil([&] { return !choices->images.empty(); }));
    ASSERT_TRUE(choices->images.front());
    const double scale = platform::UIScreen::mainScreen()->scale();
    // A category gets a square, so the 400 x 300 photo becomes 84 x 84 at a screen scale of 2.
    EXPECT_EQ(choices->images.front()->size(), (platform::CGSize{42 * scale, 42 * scale})) << "a category icon";

    library->cancel();
    settle(1);
    EXPECT_FALSE(presented());
}

TEST_F(UltimImagePickerTest, TheIconGridReportsTheTappedNameUnchanged) {
    open(true);
    select("Choose Icon");
    auto grid = std::dynamic_pointer_cast<ImagePickerCollection>(navigation->topViewController());
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->title(), "Choose Icon");
    EXPECT_EQ(grid->collectionView()->numberOfItemsInSection(0), 3);
    photograph("icon-grid.png");
    // Rows count from zero, so row 2 is the last of the three icons given in `open`.
    grid->collectionViewDidSelectItemAtIndexPath(*grid->collectionView(), NSIndexPath::indexPathForRow(2, 0));
    EXPECT_EQ(choices->icons, (std::vector<std::string>{"IconCategory_Home.png"}));

    // A grid with neither icons nor delegate has to ignore a tap on a row it does not have; the
    // recorder still holds just the earlier name.
    ImagePickerCollection empty;
    empty.collectionViewDidSelectItemAtIndexPath(*grid->collectionView(), NSIndexPath::indexPathForRow(0, 0));
    EXPECT_EQ(empty.collectionViewNumberOfItemsInSection(*grid->collectionView(), 0), 0);
    EXPECT_EQ(choices->icons.size(), 1u);
}

TEST_F(UltimImagePickerTest, AnAlbumGridShowsItsPhotosOnly) {
    // A folder inside the library acts as an album, named by `setAssetsGroup` below. The movie
    // beside the photo must not be listed.
    putLibraryFile("Trip/IMG_0001.JPG", twoColourJPEG(40, 30), 20);
    putLibraryFile("Trip/MOV_0002.MOV", platform::Bytes(10, 0), 10);
    auto choicesOnly = std::make_shared<Choices>();
    // Without an album the grid loads empty, and the request to scroll down stays pending because
    // there is no item to scroll to.
    auto none = std::make_shared<LibraryPickerCollection>();
    none->view();
    EXPECT_TRUE(none->assets().empty());
    none->scrollToDown();
    EXPECT_TRUE(none->shouldScrollToDown()) << "nothing to scroll to";

    auto grid = std::make_shared<LibraryPickerCollection>();
    // Album and delegate are set before the grid is shown, since showing it loads the photos and
    // performs the pending scroll, which clears the flag.
    grid->setAssetsGroup(std::string("Trip"));
    grid->setDelegate(choicesOnly);
    showInNavigation(grid);
    ASSERT_EQ(grid->assets().size(), 1u);
    EXPECT_FALSE(grid->shouldScrollToDown());
    // This report comes through the grid's own delegate method, which passes the image alone.
    grid->collectionViewDidSelectItemAtIndexPath(*grid->collectionView(), NSIndexPath::indexPathForRow(0, 0));
    ASSERT_EQ(choicesOnly->images.size(), 1u);
    ASSERT_TRUE(choicesOnly->images.front());
}

}  // namespace
}  // namespace kestrin::test
