/*
 * Checks what opens when an item is chosen in the list: the detail screen for a note, the
 * full-screen viewer for a picture, and the join screen or a warning when a device key is missing.
 * The tests store items, show the container, select an index path or call the container directly,
 * and let the run loop settle before looking at what is presented. The base fixture's navigation
 * controller being on top means that nothing is open. Pictures need their preview file before they
 * can open, so the tests create it explicitly.
 */
#include <gtest/gtest.h>

#include "items/CategoryInteractionController.h"
#include "store/Vault.h"
#include "ui/viewer/CustomQuickLookController.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/ImageEncoder.h"
#include "platform/graphics/UIImage.h"
#include "crypto/MasterKeyManagement.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "store/ContextKey.h"
#include "sync/cloudkit/ContextKeysImport.h"
#include "ui/sync/SynchronizedContextAuthenticationViewController.h"
#include "tests/ui/browse/BrowseScreenFixture.h"
#include "ui/browse/DisplayModeFactory.h"
#include "ui/browse/XibCardLayout.h"
#include "ui/cards/ItemImageRendererUIKit.h"
#include "ui/browse/ZoomInOutAnimator.h"
#include "ui/edit/ItemDetailTableViewController.h"

namespace kestrin::test {
namespace {

class MultipleItemViewControllerOpeningTest : public BrowseScreenTest {
protected:
    void SetUp() override {
        // The base class sets up the store and the screen first; the mode and the renderer are
        // then put in place before a test shows its container or draws a preview.
        BrowseScreenTest::SetUp();
        DisplayModeFactory::setCurrentDisplayMode(*DisplayModeFactory::userOrderList(true));
        // Document previews are drawn by the app's card renderer.
        registerItemImages(std::make_shared<XibCardLayout>());
    }
    static std::string png() { return pictureBytes(); }
    // Paths are looked up from the item because its row depends on the display mode and on what
    // else is stored.
    static platform::NSIndexPath pathOf(MultipleItemViewController& container,
                                        const std::shared_ptr<ItemInterationController>& item) {
        auto path = container.dataModel()->indexPathForItemIC(item);
        // ASSERT cannot be used in a function that returns a value. A missing path is recorded as
        // a failure, and the default path lets the test carry on.
        EXPECT_TRUE(path);
        return path.value_or(platform::NSIndexPath{});
    }
};

TEST_F(MultipleItemViewControllerOpeningTest, NotesAndPDFsOpenTheDetail) {
    auto note = addLogin({"A note"}, kNoteTemplate);
    auto container = showContainer(categoryIC());
    container->didSelectItemAtIndexPath(pathOf(*container, note));
    settle(1);
    // The detail comes wrapped in a navigation controller, so it is the top of that stack and not
    // the presented controller itself.
    auto presented = std::dynamic_pointer_cast<platform::UINavigationController>(topPresented());
    ASSERT_TRUE(presented);
    auto detail = std::dynamic_pointer_cast<ItemDetailTableViewController>(presented->topViewController());
    ASSERT_TRUE(detail);
    // Compares the IDs and not only the visible title, so a different item of the same name would
    // not pass.
    EXPECT_EQ(detail->itemIDDisplayed(), note->itemID());
    EXPECT_NE(screenText().find("A note"), std::string::npos);
    screenshot("item-detail-first-form");
}

TEST_F(MultipleItemViewControllerOpeningTest, PicturesOpenTheViewerWithPagesInListOrder) {
    auto note = addLogin({"Note first"}, kNoteTemplate);
    // Both files hold the same picture bytes; only their names and their places in the list tell
    // them apart.
    auto video = addFile("clip.png", png());
    auto picture = addFile("photo.png", png());
    ASSERT_TRUE(video && picture);
    for (const auto& item : {video, picture}) {
        // Draws the preview, stored as file type 26. Without that file the viewer does not open,
        // so its existence is asserted before the selection.
        item->regenerateCacheInformation();
        ASSERT_TRUE(item->fileExistForType(26));
    }
    auto container = showContainer(categoryIC());
    container->didSelectItemAtIndexPath(pathOf(*container, picture));
    settle(1);
    auto viewer = container->customFullScreenPreviewController();
    ASSERT_TRUE(viewer);
    // Three items are stored but the viewer pages through two, since the note is left out.
    EXPECT_EQ(container->pictureAndVideoItems().size(), 2u);
    // Pages count from zero among the viewable items alone: the clip is page 0 and the photo page
    // 1, even though the photo is third in the list.
    EXPECT_EQ(viewer->currentPageIndex(), 1u);
    EXPECT_EQ(viewer->currentItem()->itemID(), picture->itemID());
    screenshot("viewer-first-form");
}

// Which transition opens and closes an item: on a phone the detail zooms out
// of the card, on a tablet it is a cross-dissolving sheet; the viewer zooms on
// both. Closing zooms back into the list (the closing animator is the one the
// app registers at start-up).
TEST_F(MultipleItemViewControllerOpeningTest, ItemsZoomOutOfTheirCardAndBackWhereTheyShouldAndNowhereElse) {
    // Both providers are static and so outlast this test's objects; they are cleared again at the
    // end. The closing half of each zooming case depends on them.
    ItemDetailTableViewController::setDismissalAnimatorProvider(&ZoomInOutAnimator::dismissalAnimator);
    CustomQuickLookController::setDismissalAnimatorProvider(&ZoomInOutAnimator::dismissalAnimator);
    // The zoom is expected for a picture on either device and for a note on a phone, which leaves
    // the note on a tablet as the one case without it.
    struct Case {
        bool tablet;
        bool picture;
        bool zooms;
    };
    for (const Case c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, true},
                         Case{true, true, true}}) {
        SCOPED_TRACE(std::string(c.tablet ? "tablet, " : "phone, ") + (c.picture ? "picture" : "note"));
        if (c.tablet) useTablet();
        std::shared_ptr<ItemInterationController> item;
        if (c.picture) {
            item = addFile("photo.png", png());
            ASSERT_TRUE(item);
            // A picture needs its preview before it can open; a note does not, so only this branch
            // draws one.
            item->regenerateCacheInformation();
        } else {
            item = addLogin({"A note"}, kNoteTemplate);
        }
        auto container = showContainer(categoryIC());
        container->didSelectItemAtIndexPath(pathOf(*container, item));
        settle(1);
        auto presented = std::dynamic_pointer_cast<platform::UINavigationController>(topPresented());
        ASSERT_TRUE(presented);
        auto top = presented->topViewController();
        // Asks the container for its animator in the way the presentation does, with the container
        // as both the presenting and the source controller.
        auto opening = std::dynamic_pointer_cast<ZoomInOutAnimator>(
            container->animationControllerForPresentedController(presented, container, container));
        if (!c.zooms) {
            EXPECT_EQ(presented->modalPresentationStyle(), platform::UIModalPresentationStyle::FormSheet);
            EXPECT_EQ(presented->modalTransitionStyle(), platform::UIModalTransitionStyle::CrossDissolve);
            // Without a transitioning delegate the sheet uses the plain cross-dissolve for closing
            // as well.
            EXPECT_FALSE(presented->transitioningDelegate());
        } else {
            EXPECT_EQ(presented->modalPresentationStyle(), platform::UIModalPresentationStyle::Custom);
            ASSERT_TRUE(opening);
            // The flag is false for the opening animator and true for the closing one below, the
            // reverse of what its name suggests. Code that branches on it has to go by these
            // values.
            EXPECT_FALSE(opening->isPresenting());
            EXPECT_EQ(opening->myDetailController(), top);
            // The list side of the zoom is the child of the container's current detail controller,
            // not that controller itself.
            EXPECT_EQ(opening->myCollectionViewController(), container->currentDetailViewController()->childViewController());
            // The detail side now takes over its own closing: back into the list.
            auto delegate = presented->transitioningDelegate();
            ASSERT_TRUE(delegate);
            auto closing = std::dynamic_pointer_cast<ZoomInOutAnimator>(
                delegate->animationControllerForDismissedController(presented));
            // This animator comes from the provider registered above, reached through the
            // presented controller's own delegate and no longer through the container.
            ASSERT_TRUE(closing);
            EXPECT_TRUE(closing->isPresenting());
            // Closing has to join the same two controllers as opening did, so that the item
            // returns to the list it came from.
            EXPECT_EQ(closing->myDetailController(), top);
            EXPECT_EQ(closing->myCollectionViewController(), container->currentDetailViewController()->childViewController());
        }
        // Animated, so that the dismissal runs with the transition just examined. The next case
        // starts only once the list is on top again.
        presented->dismissViewControllerAnimated(true);
        settle(1);
        EXPECT_EQ(topPresented(), navigation) << "closed";
    }
    ItemDetailTableViewController::setDismissalAnimatorProvider(nullptr);
    CustomQuickLookController::setDismissalAnimatorProvider(nullptr);
}

TEST_F(MultipleItemViewControllerOpeningTest, APictureWithoutPreviewOpensNothing) {
    auto picture = addFile("photo.png", png());
    ASSERT_TRUE(picture);
    // Its preview is gone (never drawn, or removed).
    if (auto preview = picture->urlForFileType(26)) std::filesystem::remove(*preview);
    // Confirms the starting point: with a preview still on disk, the picture would open and the
    // checks below would say nothing about a missing one.
    ASSERT_FALSE(picture->fileExistForType(26));
    auto container = showContainer(categoryIC());
    container->didSelectItemAtIndexPath(pathOf(*container, picture));
    settle(1);
    EXPECT_EQ(topPresented(), navigation);
    // Besides nothing being on screen, the container must not hold on to a viewer it never showed.
    EXPECT_FALSE(container->customFullScreenPreviewController());
}

TEST_F(MultipleItemViewControllerOpeningTest, AMissingDeviceKeyInAStoreNoDeviceCanServeWarns) {
    auto item = addLogin({"Foreign"});
    auto container = showContainer(categoryIC());
    // The local store is the default store: the passcode screen of the other
    // device is asked for, and nothing opens while it is not there.
    container->authenticateItemIC(item);
    // This test registers no storyboard for the join screen. The test below makes the same call
    // after registering one and does get the screen.
    settle(1);
    EXPECT_EQ(topPresented(), navigation);
    // A store that is neither shared nor the default one tells the user.
    container->showMissingKeyWarning("Archive");
    settle(1);
    auto alert = std::dynamic_pointer_cast<platform::UIAlertController>(topPresented());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Warning");
    // Only the store's name is looked for, so the rest of the sentence can be reworded without
    // touching this test.
    EXPECT_NE(alert->message().value_or("").find("Archive"), std::string::npos);
}

// A shared store's item whose device key is missing: the join screen asks for
// the passcode of the device that wrote it, named from its key record. Cancel
// dismisses it; keys imported dismiss it and every thumbnail is drawn again.
TEST_F(MultipleItemViewControllerOpeningTest, AMissingDeviceKeyAsksForTheWritingDevicesPasscode) {
    // Makes the join screen available. The master key is fetched through a function, so it is read
    // when the import asks for it and not at registration.
    SynchronizedContextAuthenticationViewController::registerStoryboard(std::make_shared<ContextKeysImport>(
        [] { return Vault::app()->masterKeys()->masterKey(); }));
    auto item = addLogin({"Foreign"});
    // The device ID must be present, or the comparison with the key's device further down could
    // match two absent values.
    ASSERT_TRUE(item && item->deviceID());
    // Counts over both rounds and is not reset between them.
    int regenerations = 0;
    auto observer = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        "needThumbnailFullRegeneration", nullptr, [&](const platform::NSNotification&) { ++regenerations; });
    auto container = showContainer(categoryIC());

    // Cancelling comes first because of the shared counter: it must still be 0 after the cancel
    // and 1 after the import. In the opposite order the cancelled round would already start at 1.
    for (const bool imported : {false, true}) {
        SCOPED_TRACE(imported ? "imported" : "cancelled");
        container->authenticateItemIC(item);
        settle(1);
        auto shown = std::dynamic_pointer_cast<platform::UINavigationController>(topPresented());
        ASSERT_TRUE(shown);
        auto join = std::dynamic_pointer_cast<SynchronizedContextAuthenticationViewController>(shown->topViewController());
        ASSERT_TRUE(join);
        EXPECT_EQ(join->contextToAuthenticate(), item->context());
        ASSERT_TRUE(join->keyToAuthenticate());
        // The key offered must belong to the device that wrote the item, since that device's
        // passcode is the one asked for.
        EXPECT_EQ(join->keyToAuthenticate()->device_UUID(), item->deviceID());
        EXPECT_FALSE(join->isFirstTimeAuthentication());
        // The name in the explanation is read from the key record, so the expected sentence is
        // built from the same record and not from a fixed device name.
        const auto device = join->keyToAuthenticate()->device_description().value_or("");
        EXPECT_EQ(join->explanationLabel()->text(), "Please enter the Kestrin passcode that you set up on " + device + ".");
        // The delegate is called directly with a successful result, so the passcode entry itself
        // plays no part in this test; only the handling of its outcome does.
        auto delegate = join->delegate();
        ASSERT_TRUE(delegate);
        if (imported)
            delegate->SynchronizedContextAuthentication(*join, true, "2468", "FourDigitController");
        else
            join->cancelButtonPressed();
        settle(1);
        // Both outcomes have to close the join screen, but only imported keys may cause the
        // thumbnails to be drawn again.
        EXPECT_EQ(topPresented(), navigation);
        EXPECT_EQ(regenerations, imported ? 1 : 0);
    }
}

}  // namespace
}  // namespace kestrin::test
