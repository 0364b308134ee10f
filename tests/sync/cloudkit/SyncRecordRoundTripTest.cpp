/*
 * Sends categories, device keys and items from the source store to the target store and compares
 * what arrives, both the stored values and the files on disk. Most tests follow one path: build
 * and save in the source, write a record, fetch and apply it, save the target, then look the
 * object up again through the target's factory. Further tests repeat or change a record, delete
 * the arrived objects, and question the factory about a single store. Records of categories come
 * before those of their items.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/foundation/PropertyList.h"
#include "store/CATEGORY+File_Representation.h"
#include "store/ContextKey+FileRepresentation.h"
#include "store/ContextObject+Keys.h"
#include "store/ITEM+File_Representation.h"
#include "store/ZMFileType.h"
#include "sync/cloudkit/NSManagedObject+Sync.h"
#include "sync/cloudkit/SyncManagedObjectItem.h"
#include "tests/sync/cloudkit/SyncRecordFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using platform::Value;

// The attributes a record carries: all but the bookkeeping and the server dates.
std::map<std::string, Value> carried(const platform::NSManagedObject& object) {
    // The entity's own attribute list drives the loop, so an attribute without a value still has
    // its entry. A value set on one side and empty on the other therefore shows up as a
    // difference.
    std::map<std::string, Value> values;
    for (const auto& attribute : object.entity().attributes())
        if (!Sync::isBookkeepingAttribute(attribute.name()) && !Sync::isServerDateAttribute(attribute.name()))
            values[attribute.name()] = object.valueForKey(attribute.name());
    return values;
}

// An item's form with its field values in name order (a relationship has no order of its own).
Value itemForm(const ITEM& item) {
    Value form = File_Representation::toDictionary(item);
    if (auto* values = form.dictionary()) {
        // A form without FIELD_VALUES, or with something other than an array there, is returned as
        // it is. For the fixture's items the sort puts "custom note" before "login". Names should
        // differ within an item, since std::sort promises no order between equal ones.
        auto found = values->find("FIELD_VALUES");
        if (found != values->end() && found->second.array())
            std::sort(found->second.array()->begin(), found->second.array()->end(),
                      [](const Value& a, const Value& b) { return a["FIELD_NAME"].stringOr() < b["FIELD_NAME"].stringOr(); });
    }
    return form;
}

// The form as text, so that a difference shows.
std::string text(const Value& form) {
    return platform::toString(platform::PropertyList::write(form, platform::PropertyList::Format::XML));
}

// Null when the store has no category with this ID, so callers can tell an absent category from
// one with empty values.
std::shared_ptr<CATEGORY> categoryIn(SyncManagedObjectFactory& factory, const std::string& id) {
    auto sync = factory.syncObjectForClassName("CATEGORY", id);
    return sync ? std::dynamic_pointer_cast<CATEGORY>(sync->managedObject()) : nullptr;
}

using SyncRecordRoundTripTest = SyncRecordTest;

TEST_F(SyncRecordRoundTripTest, CategoryArrivesWithItsValuesItsFileAndTheRecordsOwnProperties) {
    auto category = sourceCategory();
    save(*source);
    auto record = write(category);
    // Bookkeeping and server dates are the record's own, never fields; a
    // Boolean travels as an integer.
    for (const char* key : {"ck_recordID", "recordID", "ck_recordChangeTag", "recordChangeTag", "creationDate"})
        EXPECT_EQ(record->objectForKey(key), nullptr) << key;
    // Checked with ASSERT because the next line dereferences the field.
    ASSERT_NE(record->objectForKey("IS_MASTER_CODE_PROTECTED"), nullptr);
    EXPECT_EQ(record->objectForKey("IS_MASTER_CODE_PROTECTED")->type(), platform::CKRecordValue::Type::Integer);

    ASSERT_EQ(apply(*fetched(*record)), SyncRecordResult::Applied);
    save(*target);
    auto arrived = categoryIn(*targetFactory, kCategoryID);
    ASSERT_TRUE(arrived);
    // The source object is the measure here, not the record: a value lost while writing and one
    // lost while applying both fail this line.
    EXPECT_EQ(carried(*arrived), carried(*category));
    // carried() leaves these attributes out, so they are compared by themselves, and with the
    // record, as the source object never had them from it.
    EXPECT_EQ(arrived->valueForKey("ck_recordID"), Value(record->recordID().recordName()));
    EXPECT_EQ(arrived->valueForKey("ck_recordChangeTag"), Value(*record->recordChangeTag()));
    EXPECT_EQ(arrived->valueForKey("ck_modificationDate"), Value(*record->modificationDate()));
    // The info file is compared with the arrived object's own form, so the target must have
    // written it from its own values.
    auto file = platform::PropertyList::readFile(*file_structure::URLForCategoryInfo(kCategoryID, *target));
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, File_Representation::toDictionary(*arrived));
}

// The device is neither the source's nor the target's own, so the record describes a third device
// that both stores merely know of. The device ID serves as the identity by which the target finds
// the key again.
TEST_F(SyncRecordRoundTripTest, KeyRecordOfAnotherDeviceArrivesWithItsFile) {
    auto key = sourceKey(kOtherDevice);
    save(*source);
    ASSERT_EQ(apply(*fetched(*write(key))), SyncRecordResult::Applied);
    save(*target);
    auto sync = targetFactory->syncObjectForClassName("ContextKey", kOtherDevice);
    ASSERT_TRUE(sync);
    EXPECT_EQ(carried(*sync->managedObject()), carried(*key));
    // The key's file in the target store must say the same as the arrived object.
    auto file = platform::PropertyList::readFile(Keys::keyFilePathForDeviceID(*target, kOtherDevice));
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, FileRepresentation::toDictionary(*std::dynamic_pointer_cast<ContextKey>(sync->managedObject())));
}

// Items with an icon, a scan and a two-sided scan: values and files equal on arrival.
TEST_F(SyncRecordRoundTripTest, ItemsArriveWithTheirValuesAndFiles) {
    struct Case {
        const char* name;
        const char* id;
        std::map<int, std::string> files;
    };
    const std::vector<Case> cases = {
        {"icon", "17E30000-0000-4000-8000-0000000000A1", {{FileTypeItemIcon, "sealed icon"}}},
        {"scan", "17E30000-0000-4000-8000-0000000000A2", {{FileTypeFileDocument, "sealed front"}}},
        {"two-sided scan",
         "17E30000-0000-4000-8000-0000000000A3",
         {{FileTypeItemIcon, "sealed icon"}, {FileTypeFileDocument, "sealed front"}, {FileTypeFileDocument2, "sealed back"}}},
    };
    // The target gets its category by hand, because this test sends records for the items alone.
    addCategory(*target, kCategoryID);
    sourceCategory();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = sourceItem(c.id, c.files);
        save(*source);
        auto record = write(item);
        ASSERT_TRUE(record);
        // Field values travel inside the item's record under the prefixed key; the bare
        // relationship name must not appear as a field.
        EXPECT_NE(record->objectForKey("s_FIELD_VALUES"), nullptr);
        EXPECT_EQ(record->objectForKey("FIELD_VALUES"), nullptr);
        // The asset for the second side is present just when its file was given: not for "icon" or
        // "scan", but for "two-sided scan".
        EXPECT_EQ(record->objectForKey("assetFileDoc2") != nullptr, c.files.count(FileTypeFileDocument2) == 1);

        ASSERT_EQ(apply(*fetched(*record)), SyncRecordResult::Applied);
        save(*target);
        auto arrived = targetItem(c.id);
        ASSERT_TRUE(arrived);
        EXPECT_EQ(text(itemForm(*arrived)), text(itemForm(*item)));
        EXPECT_EQ(arrived->CAT_NAME(), std::optional<std::string>(kCategoryID));
        // All three types are checked in every case, so a file that was not sent must be missing
        // in the target too. For "scan", the icon and the second side must not exist there.
        for (int type : {FileTypeItemIcon, FileTypeFileDocument, FileTypeFileDocument2}) {
            auto sent = file_structure::URLForItem(c.id, kCategoryID, type, *source);
            auto got = file_structure::URLForItem(c.id, kCategoryID, type, *target);
            EXPECT_EQ(fs::exists(*got), fs::exists(*sent)) << type;
            if (fs::exists(*sent)) {
                EXPECT_EQ(readFile(*got), readFile(*sent)) << type;
            }
        }
        // The item's info file is not among the files sourceItem() was given, so it is looked for
        // separately.
        auto info = platform::PropertyList::readFile(*file_structure::URLForItem(c.id, kCategoryID, FileTypeItemInfo, *target));
        ASSERT_TRUE(info);
        EXPECT_EQ((*info)["ITEM_ID"], Value(c.id));
    }
    // No temporary copy is left beside the files.
    for (const auto& [path, content] : filesBelow(target->contextRootDirectoryPath()))
        EXPECT_FALSE(platform::NSFileManager::isAtomicWriteLeftoverName(fs::path(path).filename().string())) << path;
}

// A value cleared on one device is cleared on the other, also when the
// server's copy of the record is written over.
TEST_F(SyncRecordRoundTripTest, ClearedValuesDisappearOnTheOtherSide) {
    auto category = sourceCategory();
    auto item = sourceItem(kItemID, {{FileTypeItemIcon, "icon"}, {FileTypeFileDocument, "front"},
                                     {FileTypeFileDocument2, "back"}});
    save(*source);
    // The records are kept, since the second half of the test writes into these same objects
    // instead of new ones.
    auto categoryRecord = write(category);
    auto itemRecord = write(item);
    ASSERT_EQ(apply(*fetched(*categoryRecord)), SyncRecordResult::Applied);
    ASSERT_EQ(apply(*fetched(*itemRecord)), SyncRecordResult::Applied);
    save(*target);
    // Makes sure that the value did arrive; otherwise the check for null further down would pass
    // without anything having been cleared.
    ASSERT_EQ(targetItem()->valueForKey("DESCRIPTION"), Value("A note on the item"));

    category->setValue(Value(), "DESC");
    item->setValue(Value(), "DESCRIPTION");
    // Only the content is cleared and the field value itself stays. On the other side it must
    // still be found by name, with a null content.
    File_Representation::fieldValueForKey(*item, "custom note")->setValue(Value(), "ENC_STRING_CONTENT");
    // Taking the file away is how the second side is cleared; the next write has to notice that it
    // is gone.
    fs::remove(*file_structure::URLForItem(kItemID, kCategoryID, FileTypeFileDocument2, *source));
    save(*source);
    // Written into the server's copies, as an update does.
    write(category, categoryRecord);
    write(item, itemRecord);
    // The first write had put these keys into the records, so the second must remove them. A key
    // merely skipped would keep its old value and bring it back on the other side.
    EXPECT_EQ(categoryRecord->objectForKey("DESC"), nullptr);
    EXPECT_EQ(itemRecord->objectForKey("DESCRIPTION"), nullptr);
    EXPECT_EQ(itemRecord->objectForKey("assetFileDoc2"), nullptr);

    // The target now holds both objects, so apply() takes its update path this time instead of
    // creating them.
    ASSERT_EQ(apply(*fetched(*categoryRecord)), SyncRecordResult::Applied);
    ASSERT_EQ(apply(*fetched(*itemRecord)), SyncRecordResult::Applied);
    save(*target);
    EXPECT_TRUE(categoryIn(*targetFactory, kCategoryID)->valueForKey("DESC").isNull());
    auto arrived = targetItem();
    EXPECT_TRUE(arrived->valueForKey("DESCRIPTION").isNull());
    EXPECT_TRUE(File_Representation::fieldValueForKey(*arrived, "custom note")->valueForKey("ENC_STRING_CONTENT").isNull());
    EXPECT_EQ(text(itemForm(*arrived)), text(itemForm(*item)));
    // The update must delete the target's file for the missing asset and leave the file of the
    // first side alone.
    EXPECT_FALSE(fs::exists(*file_structure::URLForItem(kItemID, kCategoryID, FileTypeFileDocument2, *target)));
    EXPECT_EQ(readFile(*file_structure::URLForItem(kItemID, kCategoryID, FileTypeFileDocument, *target)), "front");
}

// After a token reset the same records come again: nothing is made twice.
TEST_F(SyncRecordRoundTripTest, RecordsOfObjectsAlreadyPresentMakeNoDuplicates) {
    auto category = sourceCategory();
    auto key = sourceKey(kOtherDevice);
    auto item = sourceItem(kItemID, {});
    save(*source);
    // All three records are written before the first is applied, and the list's order puts the
    // category into the target ahead of its item.
    for (const auto& record : {write(category), write(key), write(item)}) {
        SCOPED_TRACE(record->recordType());
        SyncRecordResult result = SyncRecordResult::Refused;
        // The factory is called directly, because apply() would find the object on the second
        // round and update it.
        ASSERT_TRUE(targetFactory->syncObjectWithClassName(record->recordType(), *fetched(*record), &result));
        EXPECT_EQ(result, SyncRecordResult::Applied);
        save(*target);
        // The second call returns no object; the result alone tells this case from a refusal.
        EXPECT_FALSE(targetFactory->syncObjectWithClassName(record->recordType(), *fetched(*record), &result));
        EXPECT_EQ(result, SyncRecordResult::AlreadyPresent);
        // The save above leaves nothing pending, so any change found here would come from the
        // repeated record.
        EXPECT_FALSE(target->moc()->hasChanges());
        auto all = targetFactory->fetchManagedObjectClassName(record->recordType(), nullptr);
        EXPECT_EQ(all->size(), 1u);
    }
}

TEST_F(SyncRecordRoundTripTest, DeletingAnObjectRemovesItsFiles) {
    auto category = sourceCategory();
    auto item = sourceItem(kItemID, {{FileTypeItemIcon, "icon"}});
    auto key = sourceKey(kOtherDevice);
    save(*source);
    // The category goes first, so the item's category exists in the target when the item is
    // applied.
    for (const auto& object : std::vector<std::shared_ptr<platform::NSManagedObject>>{category, item, key})
        ASSERT_EQ(apply(*fetched(*write(object))), SyncRecordResult::Applied);
    save(*target);
    // The path is taken before the deletion and is the folder around the icon, so the test asks
    // for the whole item folder to go and not just one file.
    const auto itemDir = file_structure::URLForItem(kItemID, kCategoryID, FileTypeItemIcon, *target)->parent_path();
    ASSERT_TRUE(fs::exists(itemDir));
    ASSERT_TRUE(fs::exists(Keys::keyFilePathForDeviceID(*target, kOtherDevice)));

    targetFactory->syncObjectForClassName("ITEM", kItemID)->deleteObject();
    targetFactory->syncObjectForClassName("ContextKey", kOtherDevice)->deleteObject();
    // The files are gone as soon as deleteObject() returns, ahead of the save. The category is
    // deleted after its item, and the rows are counted after the save at the end.
    EXPECT_FALSE(fs::exists(itemDir));
    EXPECT_FALSE(fs::exists(Keys::keyFilePathForDeviceID(*target, kOtherDevice)));
    targetFactory->syncObjectForClassName("CATEGORY", kCategoryID)->deleteObject();
    EXPECT_FALSE(fs::exists(*file_structure::URLForCategoryInfo(kCategoryID, *target)));
    save(*target);
    for (const char* entity : {"CATEGORY", "ITEM", "ContextKey"})
        EXPECT_TRUE(targetFactory->fetchManagedObjectClassName(entity, nullptr)->empty()) << entity;
}

TEST_F(SyncRecordRoundTripTest, FactoryQueries) {
    auto category = sourceCategory();
    sourceCategory("CA7E6021-0000-4000-8000-000000000002");
    save(*source);
    // An empty list of IDs gives no result at all, which differs from an empty result; callers
    // have to check before they dereference.
    EXPECT_FALSE(sourceFactory->syncObjectsForSyncObjectIDs({}, "CATEGORY"));
    EXPECT_EQ(sourceFactory->syncObjectsForSyncObjectIDs({kCategoryID}, "CATEGORY")->size(), 1u);
    // Of the two categories in the store, one is named in the list, so each of the two opposite
    // queries finds exactly one.
    EXPECT_EQ(sourceFactory->syncObjectsNotInSyncObjectIDs({kCategoryID}, "CATEGORY")->size(), 1u);
    // A field value has neither a sync object nor an identity key of its own, as it travels within
    // its item's record.
    EXPECT_FALSE(sourceFactory->syncManagedObjectWithManagedObject(
        source->moc()->insertNewObjectForEntityForName("FIELD_VALUE")));
    EXPECT_EQ(SyncManagedObjectFactory::syncManagedObjectKeyForClassName("FIELD_VALUE"), std::nullopt);
    EXPECT_EQ(sourceFactory->syncManagedObjectWithManagedObject(category)->objectUniqueID(),
              std::optional<std::string>(kCategoryID));
    EXPECT_TRUE(sourceFactory->syncManagedObjectWithManagedObject(category)->updateRemoteFileSystem(std::nullopt).empty());

    // Objects without record state are the unregistered ones.
    EXPECT_EQ(sourceFactory->unregisteredObjectsForClassName("CATEGORY").size(), 2u);
    auto status = source->moc()->insertNewObjectForEntityForName("SyncRecordStatus");
    status->setValue(Value(kCategoryID), "ck_localID");
    status->setValue(Value("CATEGORY"), "ck_tableName");
    EXPECT_EQ(sourceFactory->managedObjectIDsForClassName("ITEM"), std::vector<std::string>{kCategoryID});
    // The row added above gives one category its record state, so the count falls from 2 to 1 and
    // the other category is the one left. The row has not been saved, so the query has to see
    // pending objects as well.
    auto unregistered = sourceFactory->unregisteredObjectsForClassName("CATEGORY");
    ASSERT_EQ(unregistered.size(), 1u);
    EXPECT_NE(unregistered.front(), category);
}

// Adding and removing the prefix must undo each other, and the bare name must not pass for a
// prefixed one.
TEST(SyncManagedObjectItemKeys, SerialKeys) {
    EXPECT_EQ(SyncManagedObjectItem::serialKey("FIELD_VALUES"), "s_FIELD_VALUES");
    EXPECT_TRUE(SyncManagedObjectItem::isKeyASerialKey("s_FIELD_VALUES"));
    EXPECT_FALSE(SyncManagedObjectItem::isKeyASerialKey("FIELD_VALUES"));
    EXPECT_EQ(SyncManagedObjectItem::unserialKey("s_FIELD_VALUES"), "FIELD_VALUES");
}

}  // namespace
}  // namespace kestrin::test
