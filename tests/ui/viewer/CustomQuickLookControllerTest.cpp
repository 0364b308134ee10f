// The full-screen viewer driven by an opener of N items: paging, the load
// timer, closing, the slideshow and the actions on the current item.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/viewer/CustomQuickLookDetailViewController.h"
#include "ui/viewer/ImageScrollView.h"
#include "ui/viewer/NoDataAvailableDetailViewController.h"
#include "ui/viewer/ScanCardDetailController.h"
#include "ui/viewer/StandardCardDetailController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIActivityViewController.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIDocumentInteractionController.h"
#include "platform/uikit/UIPreviewAction.h"
#include "platform/uikit/UIViewControllerPreviewing.h"
#include "tests/ui/viewer/ViewerFixture.h"

namespace kestrin::test {
namespace {

namespace N = QuickLookNotifications;
using Indexes = std::vector<int64_t>;

TEST(CustomQuickLookControllerLinksTest, OnlyWebLinksOpenInTheBrowser) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"http://example.org", true},      {"HTTPS://example.org/a?b", true}, {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},     {"ftp://example.org", false},      {"example.org", false},
        {"http:", false},                  {"", false},
    };
    for (const auto& [url, allowed] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(CustomQuickLookController::canOpenInSafari(url), allowed);
    }
}

// The loaded pages are the current one and its direct neighbours, cut off at both ends. With six
// pages, page 2 keeps {1, 2, 3}, page 0 keeps {0, 1} and page 5 keeps {4, 5}.
TEST_F(ViewerTest, SwipesKeepPageControllersOnlyAroundTheCurrentPage) {
    auto shown = open(cards(6));
    EXPECT_EQ(shown->loadedPageIndexes(), (Indexes{0, 1}));
    struct Step {
        std::string swipe;
        size_t current;
        Indexes loaded;
    };
    // The steps build on one another and cannot be reordered. The second swipe that expects page 5
    // starts on page 5, and checks that swiping past the end changes nothing.
    const std::vector<Step> steps = {
        {"swipe left", 1, {0, 1, 2}}, {"swipe left", 2, {1, 2, 3}}, {"swipe left", 3, {2, 3, 4}},
        {"swipe left", 4, {3, 4, 5}}, {"swipe left", 5, {4, 5}},    {"swipe left", 5, {4, 5}},
        {"swipe right", 4, {3, 4, 5}}, {"swipe right", 3, {2, 3, 4}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.swipe + " to " + std::to_string(step.current));
        run(step.swipe);
        EXPECT_EQ(shown->currentPageIndex(), step.current);
        EXPECT_EQ(shown->loadedPageIndexes(), step.loaded);
        ASSERT_TRUE(shown->currentDetailController());
        // The page must know its own position too, since a reused or misplaced controller could
        // show the right count of pages and the wrong item.
        EXPECT_EQ(shown->currentDetailController()->localIndex(), int64_t(step.current));
    }
}

TEST_F(ViewerTest, TheLoadTimerTellsOnlyTheCurrentPageToLoad) {
    auto shown = open(cards(5), 2);
    settle(1);
    // The order counts: the current page is told to load first, then the next page and last the
    // previous one are told that they are out of sight.
    const std::vector<std::pair<std::string, int64_t>> first = {
        {N::kLoadDisplaySize, 2}, {N::kPageNotVisible, 3}, {N::kPageNotVisible, 1}};
    // Taking the posts also empties the list, so the check after the swipe sees only what came
    // later.
    EXPECT_EQ(takePosts(), first);
    // Looks the page up again on each call, because a swipe creates and drops controllers. A
    // missing page or one of another kind gives null, which the assertion below catches.
    auto card = [&](int64_t i) { return std::dynamic_pointer_cast<StandardCardDetailController>(shown->pageAtIndex(i)); };
    ASSERT_TRUE(card(1) && card(2) && card(3));
    // Only the current page builds its full-size card; the neighbours keep their light one.
    EXPECT_TRUE(card(2)->liveCard());
    EXPECT_FALSE(card(1)->liveCard());
    EXPECT_FALSE(card(3)->liveCard());

    // A swipe: nothing is loaded while the pager moves, then 0.1 s later the new page alone.
    runCommand("swipe left", 0);
    settle(0.05);
    EXPECT_TRUE(takePosts().empty());
    settle(0.1);
    // Now page 3 is current, with 4 after it and 2 before it, in the same order as at the start.
    const std::vector<std::pair<std::string, int64_t>> expected = {
        {N::kLoadDisplaySize, 3}, {N::kPageNotVisible, 4}, {N::kPageNotVisible, 2}};
    EXPECT_EQ(takePosts(), expected);
    // Page 3 was a light neighbour a moment ago, so this shows that the full card is built on
    // becoming current.
    EXPECT_TRUE(card(3)->liveCard());
    EXPECT_FALSE(card(4)->liveCard());
}

TEST_F(ViewerTest, ZeroPagesCloseTheViewerThroughItsOpener) {
    auto shown = open({});
    // The viewer does not remove itself; it asks its opener to dismiss it, and does so exactly
    // once.
    EXPECT_EQ(delegate->dismissals, 1);
    EXPECT_TRUE(shown->loadedPageIndexes().empty());
    // A start outside the pages comes back to the first one.
    auto again = open(cards(3), 5);
    // Start index 5 of three pages gives page 0, not the nearest valid page, which would be 2.
    EXPECT_EQ(again->currentPageIndex(), 0u);
}

TEST_F(ViewerTest, TheSlideshowAdvancesEveryFourSecondsAndStopsOnATap) {
    auto shown = open(cards(4));
    shown->startSlideshow();
    // Starting the slideshow hides the bars at once, without waiting for the first advance.
    EXPECT_TRUE(shown->isFullScreen());
    // The waits add up to 3.9, 4.1 and 8.1 s, so they stand just before the first tick, just after
    // it and just after the second.
    settle(3.9);
    EXPECT_EQ(shown->currentPageIndex(), 0u);
    settle(0.2);
    EXPECT_EQ(shown->currentPageIndex(), 1u);
    settle(4);
    EXPECT_EQ(shown->currentPageIndex(), 2u);
    shown->handleSingleTapAtPoint({5, 300});
    EXPECT_FALSE(shown->isSlideshowRunning());
    // Ten seconds would hold two more ticks, so a timer that survived the tap would have moved the
    // page.
    settle(10);
    EXPECT_EQ(shown->currentPageIndex(), 2u);

    // On the last page the slideshow keeps ticking and stays there.
    shown->moveToPage(3, false);
    shown->startSlideshow();
    // Nine seconds cover the ticks at 4 and 8 s. Neither may wrap round to page 0 or end the
    // slideshow.
    settle(9);
    EXPECT_EQ(shown->currentPageIndex(), 3u);
    EXPECT_TRUE(shown->isSlideshowRunning());
}

TEST_F(ViewerTest, ATapTurnsATwoSidedScanOnlyOnTheCard) {
    auto scan = addFile("scanDoubleFace.jpg", pictureBytes());
    ASSERT_TRUE(scan);
    scan->regenerateCacheInformation();
    auto shown = open({scan});
    // Lets the load timer run first, since the page needs its image view before a tap can land on
    // the card.
    settle(1);
    auto page = std::dynamic_pointer_cast<ScanCardDetailController>(shown->currentDetailController());
    ASSERT_TRUE(page && page->imgView());
    // Both states are remembered and not assumed, so the checks below hold whichever side and bar
    // state the viewer opens with.
    const bool front = scan->isFrontCardSide();
    const bool fullScreen = shown->isFullScreen();
    // On the card: the card turns, the bars stay as they are.
    auto card = page->imgView()->giveImageView();
    // The tap is given in the coordinates of the viewer's view, so the card's rectangle is
    // converted first and its centre taken from that. A card at x 20 and 280 wide, for example, is
    // tapped at 20 + 280 / 2 = 160.
    const auto frame = card->convertRectToView(card->bounds(), shown->view().get());
    shown->handleSingleTapAtPoint({frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2});
    settle(1);
    EXPECT_EQ(scan->isFrontCardSide(), !front);
    EXPECT_EQ(shown->isFullScreen(), fullScreen);
    // A commit made by the page itself does not rebuild it.
    EXPECT_EQ(shown->currentDetailController(), page);
    // In the margin: full screen toggles and the card stays.
    shown->handleSingleTapAtPoint({2, 2});
    settle(1);
    EXPECT_EQ(scan->isFrontCardSide(), !front);
    // Only the second tap may toggle the bars, so the result is the opposite of the state at the
    // start; had the first tap toggled them too, they would be back where they began.
    EXPECT_EQ(shown->isFullScreen(), !fullScreen);
}

TEST_F(ViewerTest, ANoDataPageAsksTheOpenerToUnlockItsItem) {
    auto item = addLogin({"Locked"});
    auto shown = open({item});
    QuickLookProtection closed;
    // Every item counts as not visible, so the page must be the one without data.
    closed.isVisible = [](ItemInterationController&) { return false; };
    shown->setProtectionManager(closed);
    // The pages were already built when the viewer opened, before this protection was set. Without
    // the reload the login would still have its ordinary page.
    shown->reloadData();
    settle(1);
    auto page = std::dynamic_pointer_cast<NoDataAvailableDetailViewController>(shown->currentDetailController());
    ASSERT_TRUE(page && page->authenticateButton());
    run("tap Protected");
    ASSERT_EQ(delegate->authentications.size(), 1u);
    // The opener must receive the very item of the page, since it is the one to unlock it.
    EXPECT_EQ(delegate->authentications[0], item);
}

TEST_F(ViewerTest, TheActionSheetListsTheActionsOfTheItem) {
    auto shown = open(cards(1));
    shown->actionButtonPressed();
    settle();
    auto sheet = std::dynamic_pointer_cast<platform::UIAlertController>(topPresented());
    ASSERT_TRUE(sheet);
    std::vector<std::string> titles;
    // A title is optional, so an action without one shows up as an empty string and fails the
    // comparison instead of breaking the test.
    for (const auto& action : sheet->actions()) titles.push_back(action->title().value_or(""));
    // The exact list fixes the order as well as the content. "Add to Favorites" stands for an item
    // that is not a favourite yet, and the slideshow is offered even for a single item.
    EXPECT_EQ(titles, (std::vector<std::string>{"Start slideshow", "Share", "Open in...", "Add to Favorites",
                                                "Delete", "Cancel"}));
    screenshot("viewer-action-sheet.png");
}

TEST_F(ViewerTest, DeleteClosesTheViewerBeforeTheItemGoes) {
    auto items = cards(2);
    auto shown = open(items, 1);
    // 99 is a value the check cannot mistake for success: if the dismissal never came, the
    // comparison with 0 would fail.
    size_t changesWhenClosed = 99;
    struct Recording : FakeViewerDelegate {
        std::function<void()> onDismiss;
        void CustomQuickLookControllerDismissOnItemIC(CustomQuickLookController& v,
                                                      const std::shared_ptr<ItemInterationController>& i) override {
            // Takes the measurement before passing the call on, so it captures the moment at which
            // the viewer asks to be closed.
            onDismiss();
            FakeViewerDelegate::CustomQuickLookControllerDismissOnItemIC(v, i);
        }
    };
    auto recording = std::make_shared<Recording>();
    // The replacement delegate needs the items and the presenter of the one it stands in for,
    // because the viewer turns to it for everything from setDelegate on.
    recording->items = items;
    recording->presenter = delegate->presenter;
    recording->onDismiss = [&] { changesWhenClosed = changes.size(); };
    shown->setDelegate(recording);
    // Adding the cards made changes of its own, and they have to be gone before counting starts.
    changes.clear();
    shown->actionButtonPressed();
    settle();
    run("tap Delete");
    EXPECT_EQ(recording->dismissals, 1);
    // No change had been recorded when the viewer asked to close, while the next check finds some
    // at the end. Together they prove the order: first the dismissal, then the deletion, so the
    // viewer never shows an item that is gone.
    EXPECT_EQ(changesWhenClosed, 0u);
    EXPECT_FALSE(changes.empty());
}

TEST_F(ViewerTest, AFavouriteToggledTwiceComesBack) {
    auto items = cards(2);
    auto shown = open(items);
    const bool before = items[0]->isFavorite();
    changes.clear();
    shown->toggleFavorite();
    EXPECT_EQ(items[0]->isFavorite(), !before);
    shown->toggleFavorite();
    EXPECT_EQ(items[0]->isFavorite(), before);
    // Each toggle is saved as a change of its own; two that cancel out are not merged into none.
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_FALSE(items[1]->isFavorite());
}

TEST_F(ViewerTest, APeekOffersShareTheFavouriteAndTheGroupOfTheDetail) {
    auto items = cards(2);
    auto shown = open(items);
    // Asks the viewer for its actions afresh on every call, so a title that depends on the item's
    // state is seen as it is now.
    auto titles = [&] {
        std::vector<std::string> names;
        for (const auto& action : shown->previewActionItems()) names.push_back(action->title());
        return names;
    };
    // Without the detail screen's group, the peek has the viewer's own two.
    CustomQuickLookController::setPeekMoreActionsProvider({});
    EXPECT_EQ(titles(), (std::vector<std::string>{"Share", "Add to Favorites"}));
    std::vector<std::string> groupedFor;
    CustomQuickLookController::setPeekMoreActionsProvider([&](const std::shared_ptr<ItemInterationController>& item) {
        // Records which item the group was asked for. Every later call of titles() adds another
        // entry, which is why the list is checked right after the first one.
        groupedFor.push_back(*item->itemID());
        return platform::UIPreviewAction::actionWithTitle("More action...", platform::UIPreviewActionStyle::Default,
                                                          nullptr);
    });
    EXPECT_EQ(titles(), (std::vector<std::string>{"Share", "Add to Favorites", "More action..."}));
    EXPECT_EQ(groupedFor, (std::vector<std::string>{*items[0]->itemID()}));
    // The favourite turns over without a HUD, and the title follows it.
    changes.clear();
    // Actions are picked by their title, so the way back further down has to use "Remove from
    // Favorites".
    EXPECT_TRUE(platform::UIViewControllerPreviewing::simulateUserPreviewAction(shown, "Add to Favorites"));
    EXPECT_TRUE(items[0]->isFavorite());
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_EQ(titles()[1], "Remove from Favorites");
    EXPECT_TRUE(platform::UIViewControllerPreviewing::simulateUserPreviewAction(shown, "Remove from Favorites"));
    EXPECT_FALSE(items[0]->isFavorite());
    // "Share" is presented by the top screen.
    EXPECT_TRUE(platform::UIViewControllerPreviewing::simulateUserPreviewAction(shown, "Share"));
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<platform::UIActivityViewController>(topPresented()));
    // The provider holds a reference to the local groupedFor, so it must be taken away before the
    // test returns; a later peek would otherwise write to a vector that no longer exists.
    CustomQuickLookController::setPeekMoreActionsProvider({});
}

TEST_F(ViewerTest, OpenInWithoutADecryptedCopyWarnsAndOpensNothing) {
    // The requests are kept for the whole process, so those of earlier tests are cleared before
    // the check that there are none.
    platform::UIDocumentInteractionController::clearRequests();
    auto shown = open(cards(1));
    // A card has no file to hand over. The viewer must answer with an alert, titled like the
    // action, and create no interaction controller.
    shown->openIn();
    settle();
    auto alert = std::dynamic_pointer_cast<platform::UIAlertController>(topPresented());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Open in...");
    EXPECT_TRUE(platform::UIDocumentInteractionController::requests().empty());
    EXPECT_FALSE(shown->documentInteractionController());
}

TEST_F(ViewerTest, DecryptedCopiesAreOwnerOnlyAndGoWhenTheirUserIsDone) {
    // The list of applications is shared by all tests; it is set back to empty at the end.
    platform::UIDocumentInteractionController::setAvailableApplications({"Reader"});
    platform::UIDocumentInteractionController::clearRequests();
    auto picture = addFile("photo.png", pictureBytes());
    ASSERT_TRUE(picture);
    auto shown = open({picture});
    shown->openIn();
    ASSERT_EQ(platform::UIDocumentInteractionController::requests().size(), 1u);
    // The path is copied, since it is still needed after the other application has taken the
    // document.
    const auto copy = platform::UIDocumentInteractionController::requests()[0].file;
    ASSERT_TRUE(std::filesystem::exists(copy));
    using std::filesystem::perms;
    // Masking with perms::all leaves only the nine read, write and execute bits. The file must
    // have 0600 and its directory 0700, so no other user of the machine can read the copy or even
    // list it.
    EXPECT_EQ(std::filesystem::status(copy).permissions() & perms::all, perms::owner_read | perms::owner_write);
    EXPECT_EQ(std::filesystem::status(copy.parent_path()).permissions() & perms::all, perms::owner_all);
    // The other app took it: the copy goes.
    ASSERT_TRUE(shown->documentInteractionController()->userOpenInApplication("Reader"));
    EXPECT_FALSE(std::filesystem::exists(copy));

    // A copy made while the viewer shows the item goes when the viewer closes.
    const auto second = picture->fileNotEncryptedOnDisk(false);
    ASSERT_TRUE(second && std::filesystem::exists(*second));
    shown->close();
    EXPECT_EQ(delegate->dismissals, 1);
    EXPECT_FALSE(std::filesystem::exists(*second));
    platform::UIDocumentInteractionController::setAvailableApplications({});
}

TEST_F(ViewerTest, PinchAndPanCloseOnlyPastTheirThresholds) {
    struct Case {
        std::string name;
        bool pinch;
        double amount;
        int dismissals;
    };
    // Scale 0.8 shrinks the viewer by 20 %, short of the 30 % in the case name, and 0.6 shrinks it
    // by 40 %. The pans of 100 and 200 lie on either side of 20 % only if the length they are
    // measured against is between 500 and 1000 points.
    const std::vector<Case> cases = {
        {"a pinch outwards does nothing", true, 1.5, 0},
        {"a small pinch inwards comes back", true, 0.8, 0},
        {"a pinch inwards past 30 % closes", true, 0.6, 1},
        {"a short pan down comes back", false, 100, 0},
        {"a pan down past 20 % closes", false, 200, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Opens a new viewer for every case. The expected dismissals are those of one case and not
        // a running total, as the last case again expects 1.
        auto shown = open(cards(2));
        if (c.pinch) {
            shown->pinchChangedToScale(c.amount);
            shown->pinchEnded();
        } else {
            shown->panChangedToTranslation(c.amount);
            shown->panEnded();
        }
        // Whether the gesture closed the viewer or sprang back, its end must leave no interactive
        // closing under way.
        EXPECT_FALSE(shown->isClosingInteractively());
        EXPECT_EQ(delegate->dismissals, c.dismissals);
    }
}

TEST_F(ViewerTest, AZoomedPictureIsFittedAgainWhenTheInterfaceTurns) {
    // A picture of 1600 by 1200 has to be scaled down to fit, which leaves room between the fitted
    // and the largest zoom for the steps below.
    auto context = platform::CGContext::createBitmap(1600, 1200);
    context->setFillColor(platform::UIColor::redColor());
    context->fillRect({{0, 0}, {1600, 1200}});
    const auto png = platform::ImageEncoder::png(*context->makeImage());
    ASSERT_TRUE(png);
    auto photo = addFile("large.png", std::string(png->begin(), png->end()));
    ASSERT_TRUE(photo);
    auto shown = open({photo});
    settle(1);
    auto page = shown->currentDetailController();
    ASSERT_TRUE(page && page->imgView());
    auto zoomable = page->imgView();
    auto device = platform::UIDevice::currentDevice();
    // The device is shared by the whole process. The destructor turns it upright again even when a
    // failed assertion leaves the test early.
    struct Restore {
        std::shared_ptr<platform::UIDevice> device;
        ~Restore() { device->setOrientation(platform::UIDeviceOrientation::Portrait); }
    } restore{device};
    // Works out the zoom from the present bounds on every call, so after a turn it gives the
    // values for the new shape and not those from the start.
    const auto fitted = [&] {
        return ImageScrollView::zoomForSizes(zoomable->currentImageSize(), zoomable->bounds().size, false);
    };
    ASSERT_TRUE(fitted().valid);
    ASSERT_GT(zoomable->maximumZoomScale, zoomable->minimumZoomScale);
    const auto portrait = zoomable->bounds().size;

    struct Step {
        std::string name;
        platform::UIDeviceOrientation turn;
        bool refitted, wide;
    };
    // Lying face up is a turn of the device but not of the interface, so the bounds stay wide and
    // the user's zoom must be kept.
    const std::vector<Step> steps = {
        {"turned to landscape", platform::UIDeviceOrientation::LandscapeLeft, true, true},
        {"laid face up: the interface stays", platform::UIDeviceOrientation::FaceUp, false, true},
        {"turned back upright", platform::UIDeviceOrientation::Portrait, true, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // Every step starts from the largest zoom; without this, a picture already fitted would
        // pass whether or not the turn fitted it again.
        zoomable->setZoomScale(zoomable->maximumZoomScale);
        const double zoomed = zoomable->zoomScale();
        ASSERT_GT(zoomed, fitted().fit);
        device->setOrientation(step.turn);
        settle();
        EXPECT_EQ(zoomable->bounds().size.width > zoomable->bounds().size.height, step.wide);
        if (step.refitted) {
            EXPECT_DOUBLE_EQ(zoomable->zoomScale(), fitted().fit);
            EXPECT_DOUBLE_EQ(zoomable->minimumZoomScale, fitted().fit);
            // The upper limit never falls below the fitted zoom, even for a picture whose largest
            // zoom would be smaller than the one that fits it.
            EXPECT_DOUBLE_EQ(zoomable->maximumZoomScale, std::max(fitted().fit, fitted().largest));
            if (step.wide) screenshot("picture-refitted-in-landscape.png");
        } else {
            EXPECT_DOUBLE_EQ(zoomable->zoomScale(), zoomed);
        }
        // The view has to remember the interface's orientation after each step, the face-up one
        // included, as that is what tells a real turn from a mere movement of the device.
        EXPECT_EQ(zoomable->lastKnownOrientationBeforeDeviceRotateNotification(),
                  platform::UIApplication::sharedApplication()->statusBarOrientation());
    }
    // Landscape really gave the view another shape, and upright the first one again.
    EXPECT_EQ(zoomable->bounds().size, portrait);
}

}  // namespace
}  // namespace kestrin::test
