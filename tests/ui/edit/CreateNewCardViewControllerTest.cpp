// The new-item menu: its rows, the quick web login, the template search
// from its header, and the card scan that ends in the editor.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/viewer/CameraController.h"
#include "ui/viewer/NoCameraPreviewController.h"
#include "ui/viewer/TouchImageView.h"
#include "ui/viewer/VideoPreview.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSBundle.h"
#include "platform/media/AVCaptureDevice.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UISearchBar.h"
#include "store/EncFileManagement.h"
#include "tests/ui/edit/NewItemMenuFixture.h"
#include "ui/edit/PreviewSetViewController.h"
#include "ui/edit/PreviewViewController.h"

namespace kestrin::test {
namespace {

TEST_F(NewItemMenuTest, RowsInTheirSections) {
    openMenu();
    struct Row {
        std::string section, title;
        std::optional<std::string> subtitle;
        bool disclosure;
    };
    // The expected rows of all sections in one flat list, in the order in which they are shown. A
    // row without a subtitle has nullopt, which differs from an empty string.
    const std::vector<Row> rows = {
        {"Using a template", "Regular Web Account", std::nullopt, true},
        {"Using a template", "Search a Template", "Cards, IDs, bank account, ...", true},
        {"Using your camera", "Scan a card", "Take a photo of a card", false},
        {"Using your camera", "Photo or Video", std::nullopt, false},
        {"Import items", "iTunes sharing", "Documents from your computer", true},
        {"Import items", "Photo or Video", "From your photo library", false},
        {"Import items", "files", "From cloud accounts", false},
    };
    // Runs on across the sections, so one index checks the order of the sections and of the rows
    // inside them.
    size_t next = 0;
    for (const auto& section : menu->contentData())
        for (const auto& row : section->content) {
            // A menu with too many rows stops here, before the list is read past its end. One with
            // too few is caught by the comparison of next with the size after the loop.
            ASSERT_LT(next, rows.size());
            const auto& expected = rows[next++];
            SCOPED_TRACE(expected.title);
            EXPECT_EQ(section->title, expected.section);
            EXPECT_EQ(row->title, expected.title);
            EXPECT_EQ(row->subTitle, expected.subtitle);
            EXPECT_EQ(row->needDisclosureIndicator, expected.disclosure);
        }
    EXPECT_EQ(next, rows.size());
    EXPECT_EQ(menu->title(), "Card Template");
    EXPECT_TRUE(menu->navigationItem()->leftBarButtonItem()) << "the Cancel button the presenter asked for";
    writeEditPicture("new-item-menu.png");
}

// What a person reads on each row: its English text (the cloud files row's
// own, not the count word "files" of the app's table) and its tinted icon.
TEST_F(NewItemMenuTest, EveryRowShowsItsTextAndItsIcon) {
    openMenu();
    // The row comes before the section in these paths: (2, 2) is the third import row. The
    // fixture's selectRow takes the section first, so selectRow(0, 1) means the row at path (1,
    // 0).
    const std::vector<std::pair<platform::NSIndexPath, std::string>> rows = {
        {platform::NSIndexPath::indexPathForRow(0, 0), "Regular Web Account"},
        {platform::NSIndexPath::indexPathForRow(1, 0), "Search a Template"},
        {platform::NSIndexPath::indexPathForRow(0, 1), "Scan a card"},
        {platform::NSIndexPath::indexPathForRow(1, 1), "Photo or Video"},
        {platform::NSIndexPath::indexPathForRow(0, 2), "iTunes sharing"},
        {platform::NSIndexPath::indexPathForRow(1, 2), "Photo or Video"},
        {platform::NSIndexPath::indexPathForRow(2, 2), "Files"},
    };
    for (const auto& [path, text] : rows) {
        SCOPED_TRACE(text);
        // The cell is asked for directly and not looked up among those on the screen, so a row
        // that is scrolled out of view is checked as well.
        auto cell = menu->tableViewCellForRowAtIndexPath(*menu->tableView(), path);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->textLabel()->text().value_or(""), text);
        EXPECT_TRUE(cell->imageView()->image()) << "the row's icon is in the resources";
    }
    // The row's title in contentData is the same word, files, yet its cell shows Files. The
    // capital letter must therefore come from the row and not from a change to the shared text.
    EXPECT_EQ(platform::NSLocalizedString("files"), "files") << "the count word keeps its own text";
}

TEST_F(NewItemMenuTest, TheWebLoginRowOpensTheEditorOnTheFixedTemplate) {
    openMenu();
    selectRow(0, 0);
    // The cast gives null for any other screen, so the assertion below shows both that a screen
    // was pushed and that it is the editor.
    auto editor = std::dynamic_pointer_cast<ItemEditTableViewController>(navigation->topViewController());
    ASSERT_TRUE(editor);
    ASSERT_TRUE(editor->templaceIC());
    EXPECT_EQ(editor->templaceIC()->itemID(), CreateNewCardViewController::kRegularWebAccountTemplateID);
    EXPECT_TRUE(editor->isSwiftMode());
    ASSERT_TRUE(editor->creationContext().catIC);
    // The creation context carries the category from the menu to the editor. It is compared by
    // identifier, as the two controllers may be different objects.
    EXPECT_EQ(editor->creationContext().catIC->catID(), categoryIC()->catID());
}

TEST_F(NewItemMenuTest, AMissingTemplateShowsAnErrorAndDisablesItsRow) {
    openMenu();
    const auto path = platform::NSIndexPath::indexPathForRow(0, 0);
    // The row itself opens the fixed template, so the identifier is passed by hand here, together
    // with the path of the row that has to answer for the failure.
    menu->openItemInCreationModeWithId("00000000-0000-0000-0000-000000000000", path);
    settle(1);
    auto alert = presentedAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), CreateNewCardViewController::kMissingTemplateMessage);
    EXPECT_TRUE(menu->isRowDisabled(path));
    EXPECT_EQ(navigation->topViewController(), menu) << "never an empty editor";
    // This alert must be gone before the row is tapped again, or the last check would find it and
    // take it for a new one.
    runCommand("tap OK", 1);
    selectRow(0, 0);
    EXPECT_EQ(navigation->topViewController(), menu) << "the disabled row does nothing";
    EXPECT_FALSE(presentedAlert());
}

TEST_F(NewItemMenuTest, TheHeaderSearchOpensTheTemplateSearchWithoutTyping) {
    openMenu();
    ASSERT_TRUE(menu->searchBar());
    // Refusing to begin editing keeps the keyboard away: a tap on this bar only opens the search
    // screen, where the typing is done.
    EXPECT_FALSE(menu->searchBarShouldBeginEditing(*menu->searchBar()));
    settle(1);
    auto search = std::dynamic_pointer_cast<PreviewViewController>(navigation->topViewController());
    ASSERT_TRUE(search);
    EXPECT_TRUE(search->allowSearch());
    EXPECT_TRUE(search->sectionData().empty()) << "it opens empty";
    ASSERT_TRUE(search->creationContext().catIC);
}

TEST_F(NewItemMenuTest, SearchATemplateOpensTheTemplateSets) {
    openMenu();
    selectRow(0, 1);
    // This row leads to the list of template sets, while the header's search bar goes straight to
    // a PreviewViewController.
    auto sets = std::dynamic_pointer_cast<PreviewSetViewController>(navigation->topViewController());
    ASSERT_TRUE(sets);
    EXPECT_EQ(sets->dataContent().size(), 3u);
    ASSERT_TRUE(sets->creationContext().catIC);
}

TEST_F(NewItemMenuTest, WithoutACameraBothCameraRowsShowTheNoCameraScreen) {
    // A simulated camera exists through its folder of pictures, so removing both folders leaves
    // the device with neither a back nor a front camera. A folder that is already absent is no
    // error for remove_all.
    std::filesystem::remove_all(platform::AVCaptureDevice::folderForPosition(platform::AVCaptureDevicePosition::Back));
    std::filesystem::remove_all(platform::AVCaptureDevice::folderForPosition(platform::AVCaptureDevicePosition::Front));
    openMenu();
    for (long row : {0L, 1L}) {
        SCOPED_TRACE(row);
        selectRow(1, row);
        auto screen = std::dynamic_pointer_cast<NoCameraPreviewController>(navigation->topViewController());
        ASSERT_TRUE(screen);
        EXPECT_FALSE(navigation->presentedViewController()) << "no permission prompt, no camera";
        // Returning to the menu lets the second pass start from the same screen as the first.
        screen->cancelButtonPressed();
        settle(1);
        EXPECT_EQ(navigation->topViewController(), menu);
    }
}

TEST_F(NewItemMenuTest, ARefusedCameraGivesTheNotice) {
    // With a picture in place the device has a back camera, so the result depends on the refused
    // access and not on a missing camera.
    putBackCameraPicture("1.jpg");
    ASSERT_TRUE(platform::AVCaptureDevice::setAuthorizationStatus(platform::AVAuthorizationStatus::Denied, false));
    openMenu();
    selectRow(1, 0);
    ASSERT_TRUE(settleUntil([&] { return presentedAlert() != nullptr; }));
    EXPECT_EQ(presentedAlert()->message(), CreateNewCardViewController::kScanAccessMessage);
    EXPECT_FALSE(std::dynamic_pointer_cast<CameraController>(presentedTop()));
}

// The card camera from the menu, as a person scans: capture, Done, then the
// answer to "Capture the other side?".
class CardScanTest : public NewItemMenuTest {
protected:
    void SetUp() override {
        NewItemMenuTest::SetUp();
        // The pictures and the authorization must be ready before the row is tapped. Otherwise the
        // tap would end in the no-camera screen or the access notice, as in the tests above.
        putBackCameraPicture("1.jpg");
        putBackCameraPicture("2.jpg", 800, 500);
        ASSERT_TRUE(platform::AVCaptureDevice::setAuthorizationStatus(platform::AVAuthorizationStatus::Authorized));
        openMenu();
        selectRow(1, 0);
        // Null when the camera did not open. Each test of this class asserts it before using it.
        camera = std::dynamic_pointer_cast<CameraController>(presentedTop());
    }
    void TearDown() override {
        // Lets go of the camera before the base fixture takes down its screens, so this pointer
        // does not keep it alive past them.
        camera.reset();
        NewItemMenuTest::TearDown();
    }
    // Takes one picture and waits for the framing step. The picture arrives after captureNow has
    // returned, and edit mode is the sign that it has. A failed assertion here leaves only this
    // helper, so the calling test still runs on to its own checks.
    void captureAndFrame() {
        camera->captureNow();
        ASSERT_TRUE(settleUntil([&] { return camera->isEditMode(); }, 5));
        settle(1);
    }
    // Null while another screen is on top, so callers assert the result before they use it.
    std::shared_ptr<ItemEditTableViewController> editor() const {
        return std::dynamic_pointer_cast<ItemEditTableViewController>(navigation->topViewController());
    }
    std::shared_ptr<CameraController> camera;
};

TEST_F(CardScanTest, OneSideOpensTheEditorWithTheFrontOnly) {
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->title(), "Take Picture");
    writeEditPicture("card-camera-mask.png");
    captureAndFrame();
    EXPECT_EQ(camera->title(), "Move and Scale");
    camera->usePhotoPressed();
    settle(1);
    ASSERT_TRUE(presentedAlert());
    EXPECT_EQ(presentedAlert()->message(), CameraController::kOtherSidePrompt);
    writeEditPicture("card-camera-review.png");
    runCommand("tap No", 1);
    auto edit = editor();
    ASSERT_TRUE(edit);
    EXPECT_FALSE(navigation->presentedViewController()) << "the camera is dismissed";
    ASSERT_TRUE(edit->templaceIC());
    // A scan does not start from the web login template: the editor must be on the generic picture
    // item.
    EXPECT_EQ(edit->templaceIC()->itemID(), ItemInterationController::getSpecificItemGenericPicture()->ITEM_ID());
}

TEST_F(CardScanTest, TwoSidesHandBothPicturesAtCardSize) {
    // Stands in as the camera's delegate and keeps what it is handed, so the test can look at both
    // pictures, which the editor would otherwise receive.
    struct Seen : CameraControllerDelegate {
        void CameraControllerDidTakePicture(CameraController&, const std::shared_ptr<platform::UIImage>& f,
                                            const std::shared_ptr<platform::UIImage>& b, bool two) override {
            front = f;
            back = b;
            twoSides = two;
        }
        void CameraControllerDidFinishWithCamera(CameraController&) override {}
        std::shared_ptr<platform::UIImage> front, back;
        bool twoSides = false;
    };
    ASSERT_TRUE(camera);
    auto seen = std::make_shared<Seen>();
    camera->setDelegate(seen);
    captureAndFrame();
    camera->usePhotoPressed();
    settle(1);
    runCommand("tap Yes", 1);
    EXPECT_EQ(camera->title(), "Take Picture") << "back to the camera for the back";
    // The front waits here while the back is taken, so that both sides can go to the delegate in a
    // single call.
    ASSERT_TRUE(camera->firstImage());
    captureAndFrame();
    // The camera is now framing the back, so the retake has to discard that picture alone.
    camera->retake();
    settle(1);
    EXPECT_TRUE(camera->firstImage()) << "a retake keeps the front";
    captureAndFrame();
    camera->usePhotoPressed();
    settle(1);
    EXPECT_FALSE(presentedAlert()) << "no second prompt";
    ASSERT_TRUE(seen->front && seen->back);
    EXPECT_TRUE(seen->twoSides);
    const auto card = CameraController::cardSize();
    for (const auto& side : {seen->front, seen->back}) {
        // Both sides must come out at the same card size, whatever the size of the pictures that
        // were taken. Half a point is allowed for rounding.
        EXPECT_NEAR(side->size().width, card.width, 0.5);
        EXPECT_NEAR(side->size().height, card.height, 0.5);
    }
}

TEST_F(CardScanTest, ASecondShutterTapDuringACaptureDoesNothing) {
    ASSERT_TRUE(camera);
    camera->captureNow();
    // The actions must be off as soon as captureNow returns, because a second tap can come before
    // the picture does.
    EXPECT_TRUE(camera->toolBarButtonDisable());
    // The method is called directly, past any disabled button, so the capture in progress has to
    // hold off the second call by itself.
    camera->captureNow();
    ASSERT_TRUE(settleUntil([&] { return camera->isEditMode(); }, 5));
    EXPECT_FALSE(camera->toolBarButtonDisable());
}

TEST_F(CardScanTest, AFailedCaptureEnablesTheActionsAgain) {
    ASSERT_TRUE(camera);
    // The folder is emptied only after the camera has opened, so it is the capture that fails and
    // not the opening. The folder itself stays.
    for (const auto& entry : std::filesystem::directory_iterator(
             platform::AVCaptureDevice::folderForPosition(platform::AVCaptureDevicePosition::Back)))
        std::filesystem::remove(entry.path());
    camera->captureNow();
    // A failed capture does not reach edit mode, so the wait is for the actions to be enabled
    // again.
    ASSERT_TRUE(settleUntil([&] { return !camera->toolBarButtonDisable(); }, 5));
    EXPECT_FALSE(camera->isEditMode());
    EXPECT_FALSE(ErrorManagement::recordedReports().empty()) << "the failure is reported";
}

// The camera's Cancel closes it; on a phone other than the 6 Plus class it
// first turns the interface back to portrait, where the screens below it live.
TEST_F(NewItemMenuTest, TheCameraCancelTurnsAPhoneBackToPortrait) {
    using platform::UIDeviceOrientation;
    auto device = platform::UIDevice::currentDevice();
    // Turns the device back on every way out of the test, a failed assertion included. The device
    // object is shared by the whole process, so a landscape setting would reach the tests that run
    // later.
    struct Restore {
        std::shared_ptr<platform::UIDevice> device;
        ~Restore() { device->setOrientation(UIDeviceOrientation::Portrait); }
    } restore{device};
    struct Case {
        const char* name;
        platform::DeviceProfile::Idiom idiom;
        const char* machine;
        // The orientation expected once the camera is closed. The test turns the device to
        // LandscapeLeft, so that value means Cancel left it alone.
        UIDeviceOrientation after;
    };
    // The two phones have the same idiom and differ only in the machine name, so the 6 Plus class
    // has to be recognised by that name.
    const std::vector<Case> cases = {
        {"a phone", platform::DeviceProfile::Idiom::Phone, "iPhone7,2", UIDeviceOrientation::Portrait},
        {"a phone of the 6 Plus class", platform::DeviceProfile::Idiom::Phone, "iPhone7,1",
         UIDeviceOrientation::LandscapeLeft},
        {"a tablet", platform::DeviceProfile::Idiom::Pad, "iPad4,1", UIDeviceOrientation::LandscapeLeft},
    };
    putBackCameraPicture("1.jpg");
    ASSERT_TRUE(platform::AVCaptureDevice::setAuthorizationStatus(platform::AVAuthorizationStatus::Authorized));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::DeviceProfile profile;
        profile.idiom = c.idiom;
        profile.machine = c.machine;
        // The profile is set before the menu opens, so the menu and the camera are both created on
        // the device being checked.
        platform::DeviceProfile::setCurrent(profile);
        // The phone of the 6 Plus class leaves the device in landscape, so the tablet's pass would
        // not start upright without this.
        device->setOrientation(UIDeviceOrientation::Portrait);
        openMenu();
        selectRow(1, 0);
        auto camera = std::dynamic_pointer_cast<CameraController>(presentedTop());
        ASSERT_TRUE(camera);
        // The device is turned only after the camera has opened, so that Cancel has a rotation to
        // undo.
        device->setOrientation(UIDeviceOrientation::LandscapeLeft);
        settle(1);
        auto cancel = camera->navigationItem()->leftBarButtonItem();
        ASSERT_TRUE(cancel);
        cancel->performAction();
        settle(1);
        EXPECT_FALSE(navigation->presentedViewController()) << "the camera is dismissed";
        EXPECT_EQ(device->orientation(), c.after);
        // Checks that the interface has turned as well as the device. The other two cases keep
        // their landscape orientation, so the portrait check does not apply to them.
        if (c.after == UIDeviceOrientation::Portrait) {
            EXPECT_EQ(platform::UIApplication::sharedApplication()->statusBarOrientation(),
                      platform::UIInterfaceOrientation::Portrait);
        }
    }
}

TEST(CameraOrientationTest, Tables) {
    struct Case {
        int device, statusBar, reversed;
    };
    // Each triple is the device orientation, the status bar orientation and the expected result.
    // Device values 1 and 2 stay as they are, while 3 and 4 change places. For 5, 6 and 0 the
    // status bar decides by the same rule, so {5, 3, 4} gives 4 just as device value 3 does. A
    // status bar value outside 1 to 4 gives 1, as in {0, 0, 1} and {5, 9, 1}.
    for (const auto& c : std::vector<Case>{{1, 0, 1}, {2, 0, 2}, {3, 0, 4}, {4, 0, 3}, {5, 3, 4}, {6, 4, 3},
                                           {0, 2, 2}, {0, 0, 1}, {5, 9, 1}})
        EXPECT_EQ(CameraController::reversedDeviceOrientation(c.device, c.statusBar), c.reversed)
            << c.device << " " << c.statusBar;
    using O = platform::UIImageOrientation;
    // Portrait, 1, gives Right and not Up, because the sensor delivers its pictures in landscape
    // and an upright one needs a rotation mark. Landscape left, 3, is the position that needs
    // none.
    EXPECT_EQ(CameraController::orientationForDeviceOrientation(1), O::Right);
    EXPECT_EQ(CameraController::orientationForDeviceOrientation(2), O::Left);
    EXPECT_EQ(CameraController::orientationForDeviceOrientation(3), O::Up);
    EXPECT_EQ(CameraController::orientationForDeviceOrientation(4), O::Down);
    // 5 is face up, which says nothing about which way the picture is turned, so the result is
    // empty and the caller has to choose.
    EXPECT_FALSE(CameraController::orientationForDeviceOrientation(5));
    // The preview's connection: interface orientation to capture video orientation.
    for (const auto& [interface, video] : std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {3, 4}, {4, 3}, {0, 2}, {7, 2}})
        EXPECT_EQ(VideoPreview::videoOrientationForInterfaceOrientation(interface), video) << interface;
}

}  // namespace
}  // namespace kestrin::test
