/*
 * Covers the bookkeeping kept beside the synchronised objects: one row per record saying what is
 * owed and what is under way, and one row per table with its subscription and latest dates. The
 * tests insert rows into the source store, then read them through the lookup object or through the
 * helpers that turn stored texts into numbers. The lookups keep their state in the store's rows,
 * so a new lookup object sees what was set before it was made. Nothing is sent or applied here.
 */
#include <gtest/gtest.h>

#include "store/SyncRecordStatus.h"
#include "store/SyncStatus.h"
#include "sync/cloudkit/SyncEngineSyncStatus.h"
#include "sync/cloudkit/SyncRecordStatus+Utils.h"
#include "tests/sync/cloudkit/SyncRecordFixture.h"

namespace kestrin::test {
namespace {

using platform::Date;
using platform::Value;

class SyncRecordStatusTest : public SyncRecordTest {
protected:
    // Makes a row for the CATEGORY table and leaves it unsaved. The record ID is "record-" plus
    // the local ID, which lets a test work out the ID to search for. Arguments left out store no
    // text, and the modification date is set only when given.
    std::shared_ptr<SyncRecordStatus> row(const std::string& localID, std::optional<std::string> dirty = std::nullopt,
                                          std::optional<std::string> progress = std::nullopt,
                                          std::optional<double> modified = std::nullopt) {
        auto status = std::dynamic_pointer_cast<SyncRecordStatus>(
            source->moc()->insertNewObjectForEntityForName(SyncRecordStatus::kEntityName));
        status->setck_localID(localID);
        status->setck_tableName(std::string("CATEGORY"));
        status->setck_recordID("record-" + localID);
        status->setck_syncStatus(dirty);
        status->setck_syncProgress(progress);
        if (modified) status->setlocalModificationDate(Date::fromTimeIntervalSince1970(*modified));
        return status;
    }
    // Each call builds a new lookup object over the source factory.
    SyncEngineSyncStatus states() { return SyncEngineSyncStatus(*sourceFactory); }
};

// The stored texts and the numbers the engine passes around: the two
// numberings differ, and any other text reads as 0.
TEST_F(SyncRecordStatusTest, BothNumberingsAndUnknownTexts) {
    // Each case holds one text and the number it must give when read as owed work and as work
    // under way.
    struct Case {
        std::optional<std::string> text;
        int64_t dirty;
        int64_t progress;
    };
    // Update is 1 and creation 2 for owed work, but creation is 1 and update 2 for work under way;
    // deletion is 3 in both. Matching is exact, so a capital letter or a trailing blank already
    // gives 0.
    const std::vector<Case> cases = {
        {std::nullopt, 0, 0},
        {"dirtyUpdate", 1, 0},
        {"dirtyCreation", 2, 0},
        {"dirtyDeletion", 3, 0},
        {"inProgressCreation", 0, 1},
        {"inProgressUpdate", 0, 2},
        {"inProgressDeletion", 0, 3},
        {"", 0, 0},
        {"DirtyUpdate", 0, 0},
        {"dirtyUpdate ", 0, 0},
        {"garbage", 0, 0},
    };
    auto status = row("L");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("<none>"));
        // The same text goes into both attributes, which shows that a text of one numbering reads
        // as 0 in the other.
        status->setck_syncStatus(c.text);
        status->setck_syncProgress(c.text);
        EXPECT_EQ(Utils::syncDirtyValue(*status), c.dirty);
        EXPECT_EQ(Utils::syncInProgressValue(*status), c.progress);
        EXPECT_EQ(Utils::isSyncInProgress(*status), c.progress != 0);
    }
}

TEST_F(SyncRecordStatusTest, SettersStoreTheTextsAndIgnoreOtherNumbers) {
    struct Case {
        int64_t value;
        std::optional<std::string> dirty;
        std::optional<std::string> progress;
    };
    // The order matters, because one row goes through all the cases: 5 and -1 follow 3 and so must
    // leave the deletion texts in place, and 0 at the end clears both.
    const std::vector<Case> cases = {
        {1, "dirtyUpdate", "inProgressCreation"},
        {2, "dirtyCreation", "inProgressUpdate"},
        {3, "dirtyDeletion", "inProgressDeletion"},
        {5, "dirtyDeletion", "inProgressDeletion"},  // ignored: the previous texts stay
        {-1, "dirtyDeletion", "inProgressDeletion"},
        {0, std::nullopt, std::nullopt},
    };
    auto status = row("L");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Utils::setDirtyValue(*status, c.value);
        Utils::setSyncInProgressValue(*status, c.value);
        EXPECT_EQ(status->ck_syncStatus(), c.dirty);
        EXPECT_EQ(status->ck_syncProgress(), c.progress);
    }
}

TEST_F(SyncRecordStatusTest, RowTakesTheRecordsOwnInformation) {
    auto record = newRecord("ITEM");
    // A field may bear the same name as the record's own property. The row must take "tag-7" from
    // the property and not this text.
    record->setObjectForKey("recordChangeTag", "a field, not the tag");
    record->setServerFields("tag-7", Date::fromTimeIntervalSince1970(100), Date::fromTimeIntervalSince1970(200));
    auto item = sourceItem(kItemID, {});
    // The record carries no ITEM_ID field, so the local ID expected below can come only from the
    // sync object; the record ID and the dates come from the record.
    auto status = states().makeStatusWithRecord(*record, *sourceFactory->syncManagedObjectWithManagedObject(item));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->ck_localID(), std::optional<std::string>(kItemID));
    EXPECT_EQ(status->ck_recordID(), std::optional<std::string>(record->recordID().recordName()));
    EXPECT_EQ(status->ck_recordChangeTag(), std::optional<std::string>("tag-7"));
    EXPECT_EQ(status->ck_creationDate(), std::optional<Date>(Date::fromTimeIntervalSince1970(100)));
    EXPECT_EQ(status->ck_modificationDate(), std::optional<Date>(Date::fromTimeIntervalSince1970(200)));
    EXPECT_EQ(status->ck_tableName(), std::optional<std::string>("ITEM"));
    EXPECT_TRUE(status->localModificationDate().has_value());
    // A row made from a record starts with nothing owed and nothing under way.
    EXPECT_EQ(Utils::syncDirtyValue(*status), 0);
    EXPECT_FALSE(Utils::isSyncInProgress(*status));
}

// The upload order: the oldest row that owes something and has nothing under way.
TEST_F(SyncRecordStatusTest, OldestDirtyStatusOrder) {
    // Without any rows the answer is null and not a failure.
    EXPECT_FALSE(states().oldestDirtyStatus());
    // The two oldest rows must be passed over: "uploading" (10) is already under way and "clean"
    // (50) owes nothing. Of the rest, 32400 comes before 36000, although "ten" was inserted first.
    row("clean", std::nullopt, std::nullopt, 50);
    row("uploading", "dirtyUpdate", "inProgressUpdate", 10);
    row("ten", "dirtyUpdate", std::nullopt, 36000);
    auto nine = row("nine", "dirtyCreation", std::nullopt, 32400);
    save(*source);
    EXPECT_EQ(states().oldestDirtyStatus(), nine);
    // Work under way takes the row out of the choice even though it still owes its creation, so
    // the next oldest, "ten", follows. The change counts without a save.
    Utils::setSyncInProgressValue(*nine, 1);
    EXPECT_EQ(states().oldestDirtyStatus()->ck_localID(), std::optional<std::string>("ten"));

    // The rows under way also come oldest first: 10 before 32400.
    auto uploading = states().allUploadingStatus();
    ASSERT_EQ(uploading.size(), 2u);
    EXPECT_EQ(uploading[0]->ck_localID(), std::optional<std::string>("uploading"));
    EXPECT_EQ(uploading[1], nine);
}

TEST_F(SyncRecordStatusTest, LookupsPairRowsWithTheirObjects) {
    auto category = sourceCategory();
    // Three kinds of row: one that owes an update and has its category, one that owes a deletion
    // and has no object any more, and one that owes nothing.
    auto owing = row(kCategoryID, "dirtyUpdate");
    auto orphan = row("CA7E6021-0000-4000-8000-00000000DEAD", "dirtyDeletion");
    row("CA7E6021-0000-4000-8000-0000000000C1");
    save(*source);
    auto lookups = states();

    auto found = lookups.itemForRecordID(platform::CKRecordID("record-" + std::string(kCategoryID), {}));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->itemStatus, owing);
    ASSERT_TRUE(found->itemSyncObject);
    EXPECT_EQ(found->itemSyncObject->managedObject(), category);
    auto gone = lookups.itemForRecordID(platform::CKRecordID("record-CA7E6021-0000-4000-8000-00000000DEAD", {}));
    ASSERT_TRUE(gone);
    // A row whose object is gone is still found, with an empty sync object. Callers must check for
    // that, as a deletion can be owed when no object is left; an unknown record ID gives no pair
    // at all.
    EXPECT_FALSE(gone->itemSyncObject);
    EXPECT_FALSE(lookups.itemForRecordID(platform::CKRecordID("no such record", {})));

    auto sync = sourceFactory->syncManagedObjectWithManagedObject(category);
    EXPECT_EQ(lookups.getStatusForSyncObject(sync), owing);
    EXPECT_EQ(lookups.syncObjectForStatus(*owing)->managedObject(), category);

    auto dirty = lookups.dirtyItemsInClassName("CATEGORY");
    // The third row owes nothing and is left out. The map is keyed by local ID, not by record ID.
    ASSERT_EQ(dirty.size(), 2u);
    EXPECT_EQ(dirty.at(kCategoryID).itemStatus, owing);
    EXPECT_EQ(dirty.at("CA7E6021-0000-4000-8000-00000000DEAD").itemStatus, orphan);
    // The store's one category is among the dirty items, so nothing remains; against an empty map
    // the same category is returned.
    EXPECT_TRUE(lookups.syncObjectsNotInItems(dirty, "CATEGORY").empty());
    EXPECT_EQ(lookups.syncObjectsNotInItems({}, "CATEGORY").size(), 1u);
    EXPECT_EQ(lookups.statusForSyncObjectIDs({kCategoryID})->size(), 1u);
    EXPECT_EQ(lookups.itemsByRecordIDBasedOnRecordIDs({"record-" + std::string(kCategoryID)}, "CATEGORY").size(), 1u);
}

TEST_F(SyncRecordStatusTest, TableStatesAreMadeWhenAskedFor) {
    auto lookups = states();
    // Counts through a new fetch on each call, so it also shows rows that have not been saved yet.
    auto count = [&] { return sourceFactory->fetchManagedObjectClassName(SyncStatus::kEntityName, nullptr)->size(); };
    EXPECT_EQ(count(), 0u);
    auto made = lookups.statusForClass("ITEM");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->tableName(), std::optional<std::string>("ITEM"));
    // The row is still only inserted: asking for a table's state makes the row but does not save
    // it. Asking again gives the same object.
    EXPECT_TRUE(made->isInserted());
    EXPECT_EQ(lookups.statusForClass("ITEM"), made);
    EXPECT_EQ(count(), 1u);

    // The three setters work on the row made above, which is why the count stays at 1 afterwards.
    lookups.setLastSubscriptionID(std::string("subscription-1"), "ITEM");
    lookups.updateRecentUpdatedDate(Date::fromTimeIntervalSince1970(10), "ITEM");
    lookups.updateRecentDeletedDate(Date::fromTimeIntervalSince1970(20), "ITEM");
    EXPECT_EQ(lookups.lastSubscriptionIDForEntityWithName("ITEM"), std::optional<std::string>("subscription-1"));
    EXPECT_EQ(lookups.mostRecentUpdatedAtDateForEntityWithName("ITEM"), Date::fromTimeIntervalSince1970(10));
    EXPECT_EQ(lookups.mostRecentDeletedAtDateForEntityWithName("ITEM"), Date::fromTimeIntervalSince1970(20));
    // The test sets no check time itself; the calls above fill it in.
    EXPECT_TRUE(made->lastSyncCheck().has_value());
    EXPECT_EQ(count(), 1u);

    // Removes the table's whole row, so the subscription ID and the deletion date go along with
    // the update date.
    lookups.removeRecentUpdatedDataForEntityName("ITEM");
    EXPECT_EQ(count(), 0u);
    // Reading is enough to make a row: CATEGORY has no date to return, yet its row exists
    // afterwards.
    EXPECT_FALSE(lookups.mostRecentUpdatedAtDateForEntityWithName("CATEGORY"));
    EXPECT_EQ(count(), 1u);
}

}  // namespace
}  // namespace kestrin::test
