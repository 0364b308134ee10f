/*
 * Drives the thumbnail queue of the shared status manager: items are queued, launched one at a
 * time, and drawn after a delay that the tests pass by moving a clock forward. The fixture records
 * announced statuses, item changes and requests for the bulk regeneration, and the tests read
 * these beside the files on disk and the item's own status. Locking the queue lets a test build a
 * known waiting list, and unlocking launches the next item. A start is announced as a status, the
 * end of a drawing as an item change.
 */
#include "items/ItemServices.h"
#include "items/ItemThumbnailBridge.h"
#include "store/ContextObject+FileChanges.h"
#include "platform/dispatch/Settling.h"
#include "store/Vault.h"
#include "tests/items/ItemThumbnailsFixture.h"
#include "tests/support/SettleUntil.h"

namespace kestrin::test {
namespace {

class ItemStatusManagerTest : public ItemThumbnailsTest {
protected:
    // Fetched anew on each call, so that a test which resets the shared instance talks to the new
    // manager and not to a stale one.
    static std::shared_ptr<ItemStatusManager> manager() { return ItemStatusManager::sharedInstance(); }

    // Runs the queue until nothing is being drawn and nothing waits.
    bool drainQueue() {
        // The bound makes a stuck queue fail the test instead of hanging it. Both conditions are
        // needed: an item being drawn has already left the list, so an empty list alone does not
        // mean idle.
        for (int round = 0; round < 40; ++round) {
            if (!manager()->thumbnailItemICBeeingGenerated() && manager()->serialTaskListItemIC().empty()) return true;
            // Remembered to notice when the slot changes hands. With A drawing and B waiting, A's
            // round ends once the slot holds B or nothing, and the next round lets B's delay pass.
            const auto drawing = manager()->thumbnailItemICBeeingGenerated();
            advance(ItemStatusManager::kGenerationDelay);
            // Until that item is done (the next may start at once).
            settleUntil([&] { return manager()->thumbnailItemICBeeingGenerated() != drawing; }, 5.0);
        }
        return false;
    }
};

// Follows one item from outdated to redrawn on both idioms. Only the phone case expects the title
// strip card, before the outdating as well as after the drawing.
TEST_F(ItemStatusManagerTest, AMissingThumbnailIsQueuedDrawnAndWrittenWithItsOutdatedCopyShownMeanwhile) {
    struct Case {
        const char* what;
        platform::DeviceProfile::Idiom idiom;
        bool titleStrip;
    };
    for (const Case& c : {Case{"phone", platform::DeviceProfile::Idiom::Phone, true},
                          Case{"tablet", platform::DeviceProfile::Idiom::Pad, false}}) {
        SCOPED_TRACE(c.what);
        // Must come before the commit, because the commit draws the cards and the idiom decides
        // which ones there are.
        setIdiom(c.idiom);
        auto ic = committedItem();
        ASSERT_TRUE(ic);
        const std::string id = *ic->itemID();
        // The commit drew the cards; the synchronisation outdates them.
        ASSERT_TRUE(exists(*ic, FileTypeThumbnailCardListMode));
        ASSERT_EQ(exists(*ic, FileTypeThumbnailCardTitleSpringBoard), c.titleStrip);
        // Asked for explicitly, so that an icon exists to be outdated together with the cards.
        ic->generateCacheIconIfNecessary();
        ASSERT_TRUE(exists(*ic, FileTypeItemIconCache));
        ic->deprecateThumbnailInformation();
        for (int type : {FileTypeThumbnailCardSpringBoard, FileTypeThumbnailCardListMode, FileTypeItemIconCache})
            EXPECT_TRUE(outdatedExists(*ic, type)) << type;
        // Forgets what the set-up and the previous round recorded; the counts below must cover
        // this request alone.
        statusChanges.clear();
        changes.clear();

        // The list asks for the card: the outdated copy is shown and the item queued a moment later.
        EXPECT_TRUE(ic->thumbnailListModeCard() == nullptr);
        auto shown = ic->errorThumbnailAndTriggerNecessaryActionInListMode(true);
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->name().empty()) << "the outdated copy, not a status picture";
        EXPECT_TRUE(manager()->serialTaskListItemIC().empty());
        // Long enough for the deferred queueing to run, yet far short of the drawing delay, so the
        // announcement can be checked before a new card is written.
        advance(0.01);

        // Queued with nothing else to do: announced as generating at once, drawn 0.5 s later.
        ASSERT_EQ(statusChanges.size(), 1u);
        EXPECT_EQ(statusChanges[0], std::make_pair(uint32_t(CacheThumbnailGenerating), id));
        EXPECT_EQ(ic->status(), uint32_t(CacheThumbnailGenerating));
        auto during = ic->thumbnailCard();
        ASSERT_TRUE(during);
        EXPECT_TRUE(during->name().empty()) << "status 61 shows the outdated card";
        // Together with the 0.01 s above, the clock stands at 0.41 s, still before the delay ends.
        // The further 0.1 s below takes it to 0.51 s, just past it.
        advance(0.4);
        EXPECT_FALSE(exists(*ic, FileTypeThumbnailCardSpringBoard));

        advance(0.1);
        // Passing the delay only starts the drawing. The item's change notice marks its end, so
        // the status and the files are read after it.
        ASSERT_TRUE(settleUntil([&] { return changesNaming(id) > 0; }));
        EXPECT_EQ(ic->status(), uint32_t(OK));
        EXPECT_FALSE(manager()->isInError(id));
        for (int type : {FileTypeThumbnailCardSpringBoard, FileTypeThumbnailCardListMode, FileTypeItemIconCache})
            EXPECT_TRUE(exists(*ic, type)) << type;
        EXPECT_EQ(exists(*ic, FileTypeThumbnailCardTitleSpringBoard), c.titleStrip);
        // The outdated cards must be gone once their replacements are written. The icon is checked
        // for its new file only.
        for (int type : {FileTypeThumbnailCardSpringBoard, FileTypeThumbnailCardListMode,
                         FileTypeThumbnailCardTitleSpringBoard})
            EXPECT_FALSE(outdatedExists(*ic, type)) << type;
        // The new list thumbnail reads back at the list size.
        auto list = ic->thumbnailListModeCard();
        ASSERT_TRUE(list);
        EXPECT_EQ(list->size().width, EncFileManagement::expectedSizeForDocType(FileTypeThumbnailCardListMode).width);
        EXPECT_EQ(changes.back()["itemChangeType"].stringOr(""), "itemChangeUpdate");
        EXPECT_EQ(statusChanges.size(), 1u) << "no status is announced at the end";
    }
}

TEST_F(ItemStatusManagerTest, ItemsWaitFirstInFirstOutOneAtATimeAndNeverTwice) {
    auto first = committedItem("first");
    auto second = committedItem("second");
    ASSERT_TRUE(first && second);
    manager()->lockItemForThumbnailGeneration(true);
    manager()->queueItemForThumbnailGeneration(first);
    manager()->queueItemForThumbnailGeneration(second);
    // The same record through another controller is the same item.
    manager()->queueItemForThumbnailGeneration(ItemInterationController::initWithItem(first->item()));
    ASSERT_EQ(manager()->serialTaskListItemIC().size(), 2u);
    EXPECT_TRUE(statusChanges.empty()) << "nothing starts while locked";

    // Unlocking launches at once: the first item moves from the list to the drawing slot, so the
    // list falls from two to one before the delay has passed.
    manager()->lockItemForThumbnailGeneration(false);
    ASSERT_EQ(statusChanges.size(), 1u);
    EXPECT_EQ(statusChanges[0].second, *first->itemID()) << "the older item goes first";
    EXPECT_EQ(manager()->serialTaskListItemIC().size(), 1u);
    ASSERT_TRUE(drainQueue());
    ASSERT_EQ(statusChanges.size(), 2u);
    EXPECT_EQ(statusChanges[1].second, *second->itemID());
    // At most two items waited here, one short of the three that hand the work to the bulk
    // regeneration.
    EXPECT_EQ(fullRequests, 0);
}

TEST_F(ItemStatusManagerTest, AResetQueueLetsGoOfTheItemsWaitingInIt) {
    // The app's items wait in the process's queue, which their services hold.
    auto waiting = committedItem("waiting");
    ASSERT_TRUE(waiting);
    auto queue = waiting->services().statusManager();
    ASSERT_EQ(queue, manager());
    // Without the lock the idle queue would launch the item at once, and it would no longer be
    // waiting in the list when the reset comes.
    queue->lockItemForThumbnailGeneration(true);
    queue->queueItemForThumbnailGeneration(waiting);
    ASSERT_EQ(queue->serialTaskListItemIC().size(), 1u);
    const std::weak_ptr<ItemInterationController> watchedItem = waiting;
    const std::weak_ptr<ItemStatusManager> watchedQueue = queue;
    // Both local pointers must be dropped before the reset. Either would keep its object alive and
    // the weak pointers could not show what the reset released.
    waiting.reset();
    queue.reset();

    ItemStatusManager::resetSharedInstance();
    EXPECT_TRUE(watchedItem.expired()) << "the waiting item is let go with the queue";
    EXPECT_TRUE(watchedQueue.expired());
    EXPECT_TRUE(manager()->serialTaskListItemIC().empty()) << "a new queue starts empty";
}

// The length of the list is judged at launch: with two waiting the older one is taken, with three
// the bulk regeneration is asked for and the list stays as it is.
TEST_F(ItemStatusManagerTest, AThirdWaitingItemHandsTheWorkToTheBulkRegeneration) {
    std::vector<std::shared_ptr<ItemInterationController>> items;
    for (const char* title : {"a", "b", "c"}) items.push_back(committedItem(title));
    manager()->lockItemForThumbnailGeneration(true);
    manager()->queueItemForThumbnailGeneration(items[0]);
    manager()->queueItemForThumbnailGeneration(items[1]);
    manager()->lockItemForThumbnailGeneration(false);
    EXPECT_EQ(fullRequests, 0) << "two waiting items are drawn one by one";
    ASSERT_TRUE(manager()->thumbnailItemICBeeingGenerated());

    // While the first is drawn, two more arrive: with three waiting the next launch gives up.
    manager()->queueItemForThumbnailGeneration(items[2]);
    // Item a is in the drawing slot and does not count, so this one is the third waiting item,
    // after b and c.
    manager()->queueItemForThumbnailGeneration(committedItem("d"));
    ASSERT_EQ(manager()->serialTaskListItemIC().size(), 3u);
    advance(ItemStatusManager::kGenerationDelay);
    ASSERT_TRUE(settleUntil([&] { return fullRequests > 0; }));
    EXPECT_EQ(fullRequests, 1);
    EXPECT_FALSE(manager()->thumbnailItemICBeeingGenerated());
    EXPECT_EQ(manager()->serialTaskListItemIC().size(), 3u) << "nothing is taken from the list";
    // The one announcement is that of a. Since b was never taken from the list, it must not be
    // announced as generating.
    EXPECT_EQ(statusChanges.size(), 1u);

    // Each later launch asks again; the reset empties everything quietly.
    manager()->lockItemForThumbnailGeneration(false);
    // Unlocking triggers a launch even though the queue was not locked. Three items still wait, so
    // the count goes from one to two; after the reset the same call finds nothing and the count
    // stays.
    EXPECT_EQ(fullRequests, 2);
    manager()->resetQueueForItemThumbnailGeneration();
    EXPECT_TRUE(manager()->serialTaskListItemIC().empty());
    manager()->lockItemForThumbnailGeneration(false);
    EXPECT_EQ(fullRequests, 2);
}

TEST_F(ItemStatusManagerTest, AFailedDrawingCostsOnlyItsItem) {
    // A card the renderer cannot draw, a document that is no picture, and a good item.
    auto broken = committedItem("broken");
    ASSERT_TRUE(broken);
    // Set after the commit, so that the failure strikes the queued drawing and not the one made by
    // the commit.
    renderer->failingItems.insert(*broken->itemID());
    auto document = FileItemIC::createNewFileItemICintoCatIC(categoryIC(), "scan.jpg",
                                                             incomingFile("scan.jpg", "this is not a picture"));
    ASSERT_TRUE(document);
    ASSERT_TRUE(document->commitChangesWithChangeNotification(false));
    // Text content does not keep the file from being typed as a scan, so the queue meets it as a
    // picture that cannot be read.
    ASSERT_EQ(document->docType(), DocumentType::kScanImage);
    auto good = committedItem("good");
    ASSERT_TRUE(good);
    // The commit has already drawn these cards. Left in place, they would satisfy the check at the
    // end without any drawing from the queue.
    removeCardsOf(*good);

    manager()->lockItemForThumbnailGeneration(true);
    for (const auto& ic : {broken, document, good}) manager()->queueItemForThumbnailGeneration(ic);
    // Two at a time at most, so that the bulk regeneration stays out of it.
    manager()->removeItemFromQueueForThumbnailGeneration(*good->item());
    manager()->lockItemForThumbnailGeneration(false);
    ASSERT_TRUE(drainQueue());
    // Queued only after both failures have gone through, which also shows that the queue still
    // launches items after an error.
    manager()->queueItemForThumbnailGeneration(good);
    ASSERT_TRUE(drainQueue());

    EXPECT_EQ(broken->status(), uint32_t(CacheThumbnailErrorInGeneration));
    EXPECT_EQ(document->status(), uint32_t(CacheThumbnailErrorInGeneration));
    EXPECT_EQ(good->status(), uint32_t(OK));
    EXPECT_TRUE(exists(*good, FileTypeThumbnailCardSpringBoard));
    EXPECT_FALSE(exists(*document, FileTypeThumbnailCardSpringBoard));
    // Each one was announced to the lists.
    for (const auto& ic : {broken, document, good}) EXPECT_GE(changesNaming(*ic->itemID()), 1u);
    // The failed ones show the error picture and are refused until the register is dropped.
    auto picture = broken->thumbnailCard();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->name(), "CardStatusCacheThumbnailErrorInGeneration");
    manager()->queueItemForThumbnailGeneration(broken);
    EXPECT_TRUE(manager()->serialTaskListItemIC().empty());
    // The status is worked out from the error register, so dropping the register brings back OK
    // without another drawing.
    manager()->resetItemInError();
    EXPECT_EQ(broken->status(), uint32_t(OK));
}

TEST_F(ItemStatusManagerTest, WithoutARendererTheDrawingFailsCleanly) {
    auto ic = committedItem();
    ASSERT_TRUE(ic);
    ItemImageRenderer::setShared(nullptr);
    // Removes what the commit drew, so that a card found at the end could only come from the
    // drawing without a renderer.
    removeCardsOf(*ic);
    manager()->queueItemForThumbnailGeneration(ic);
    ASSERT_TRUE(drainQueue());
    EXPECT_EQ(ic->status(), uint32_t(CacheThumbnailErrorInGeneration));
    EXPECT_FALSE(exists(*ic, FileTypeThumbnailCardSpringBoard));
}

// The key is looked for twice, at queueing and again at launch, because it can leave memory while
// an item waits.
TEST_F(ItemStatusManagerTest, RefusedItemsAndItemsWhoseKeyWentAway) {
    auto ic = committedItem();
    ASSERT_TRUE(ic);
    EXPECT_TRUE(statusChanges.empty());
    // Without its key: refused at queueing.
    Vault::app()->dataKeys()->removeDataKeyFromMemory();
    manager()->queueItemForThumbnailGeneration(ic);
    EXPECT_TRUE(manager()->serialTaskListItemIC().empty());
    // Key present at queueing, gone at launch: dropped silently.
    unlockWithKeys({{CryptoHelper::getDeviceID(), kThisDeviceKey}});
    manager()->lockItemForThumbnailGeneration(true);
    manager()->queueItemForThumbnailGeneration(ic);
    // Shows that the item was accepted this time, so the empty list below is the work of the
    // launch and not of a refusal at queueing.
    ASSERT_EQ(manager()->serialTaskListItemIC().size(), 1u);
    Vault::app()->dataKeys()->removeDataKeyFromMemory();
    manager()->lockItemForThumbnailGeneration(false);
    EXPECT_TRUE(manager()->serialTaskListItemIC().empty());
    EXPECT_FALSE(manager()->thumbnailItemICBeeingGenerated());
    EXPECT_TRUE(statusChanges.empty());
    // Nothing posted for an unknown identifier; descriptions of unknown codes are empty.
    manager()->updateStatusOfItemID(CacheThumbnailGenerating, std::nullopt);
    EXPECT_TRUE(statusChanges.empty());
    EXPECT_EQ(ItemStatusManager::descriptionForStatus(99), "");
    EXPECT_FALSE(manager()->isInError("never-seen"));
}

TEST_F(ItemStatusManagerTest, AnItemUpdatedFromItsFilesIsDrawnAgain) {
    ItemThumbnailBridge::install();
    struct Case {
        const char* what;
        bool canDeprecate;
    };
    // The store's setting decides what a changed file does to the cards. The new order is taken
    // over in both cases, but only the first turns the card into an outdated copy and has the item
    // drawn again.
    for (const Case& c : {Case{"thumbnails may be outdated", true}, Case{"thumbnails are kept", false}}) {
        SCOPED_TRACE(c.what);
        local()->setCanDepreciateThumbnails(c.canDeprecate);
        auto ic = committedItem();
        ASSERT_TRUE(ic);
        const std::string id = *ic->itemID();
        ASSERT_TRUE(exists(*ic, FileTypeThumbnailCardListMode));
        // Another device moved the item: its information file changed.
        const auto info = *ic->urlForFileType(FileTypeItemInfo);
        auto form = platform::PropertyList::readFile(info);
        ASSERT_TRUE(form);
        form->set("ORDER", platform::Value(42.0));
        ASSERT_TRUE(file_structure::writeDictToFile(info, *form));
        statusChanges.clear();

        // The change is reported for the item's folder and not for the file itself, hence the
        // parent path.
        FileChanges::itemDidUpdateAtUrl(local(), info.parent_path());
        ASSERT_TRUE(settleUntil([&] { return ic->order() == 42.0; }));
        if (!c.canDeprecate) {
            // The next checks prove that something did not happen, so all pending work has to
            // finish first. Read right after the order arrived, they could pass before a late
            // outdating.
            EXPECT_TRUE(settleUntil(platform::Settling::isSettled));
            EXPECT_TRUE(exists(*ic, FileTypeThumbnailCardListMode));
            EXPECT_FALSE(outdatedExists(*ic, FileTypeThumbnailCardListMode));
            ASSERT_TRUE(drainQueue());
            continue;
        }
        ASSERT_TRUE(settleUntil([&] { return !statusChanges.empty(); }));
        EXPECT_EQ(statusChanges[0], std::make_pair(uint32_t(CacheThumbnailGenerating), id));
        EXPECT_FALSE(exists(*ic, FileTypeThumbnailCardListMode));
        EXPECT_TRUE(outdatedExists(*ic, FileTypeThumbnailCardListMode)) << "shown until the new one is drawn";

        // The drawing must be finished before the next round, which works with the same shared
        // queue and the same recorded changes.
        ASSERT_TRUE(drainQueue());
        EXPECT_TRUE(exists(*ic, FileTypeThumbnailCardListMode));
        EXPECT_FALSE(outdatedExists(*ic, FileTypeThumbnailCardListMode));
        EXPECT_EQ(ic->status(), uint32_t(OK));
    }
    // The delegate is shared by the whole process and would otherwise still be in place for the
    // tests that follow.
    ItemFileChangeDelegate::setShared(nullptr);
}

}  // namespace
}  // namespace kestrin::test
