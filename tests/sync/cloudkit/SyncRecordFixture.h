/*
 * Carries objects from one store to another by way of records, without a server. A test builds an
 * object in the source store, write() turns it into a record and gives it the tag and dates a
 * server would, fetched() swaps its assets for downloaded copies, and apply() brings it into the
 * target store through the target's factory. The two counters number the tags and the downloads.
 * Saving is left to the test: none of these helpers calls save() itself.
 */
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/cloudkit/CKRecord.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/foundation/NSFileManager.h"
#include "store/CATEGORY.h"
#include "store/ContextKey.h"
#include "store/ContextObject.h"
#include "store/FIELD_VALUE.h"
#include "store/ITEM.h"
#include "store/NSURL+file_structure.h"
#include "sync/cloudkit/SyncManagedObjectFactory.h"
#include "tests/store/StoreRegistryFixture.h"

namespace kestrin::test {

// Two stores of one device, as two devices see one synchronised store: the
// objects are written into records from the source store, and the records
// are applied, as a fetch delivers them, to the target store.
class SyncRecordTest : public StoreRegistryTest {
public:
    static constexpr const char* kSourceDevice = "5E0DE51C-0000-4000-8000-00000000000A";
    static constexpr const char* kTargetDevice = "7A26E7DE-0000-4000-8000-00000000000B";
    static constexpr const char* kCategoryID = "CA7E6021-0000-4000-8000-000000000001";
    static constexpr const char* kItemID = "17E30000-0000-4000-8000-000000000001";
    static constexpr const char* kOtherDevice = "0D0D0D0D-0000-4000-8000-00000000000C";

protected:
    void SetUp() override {
        StoreRegistryTest::SetUp();
        // The stores are opened before the factories, because each factory's scope takes its store
        // together with the device ID that store acts for.
        source = openStore("SyncSource");
        target = openStore("SyncTarget");
        sourceFactory = std::make_unique<SyncManagedObjectFactory>(SyncRecordScope{source, kSourceDevice});
        targetFactory = std::make_unique<SyncManagedObjectFactory>(SyncRecordScope{target, kTargetDevice});
        downloads = root() / "downloads";
        std::filesystem::create_directories(downloads);
    }

    // The record's name is made up here and is not the object's own ID, so a test can tell the two
    // identities apart.
    static std::shared_ptr<platform::CKRecord> newRecord(const std::string& type) {
        return std::make_shared<platform::CKRecord>(
            type, platform::CKRecordID(platform::CKRecordID::makeRecordName(), platform::CKRecordZoneID("syncZone")));
    }

    // The object written into a record (a new one, or the server's copy given).
    std::shared_ptr<platform::CKRecord> write(const std::shared_ptr<platform::NSManagedObject>& object,
                                              std::shared_ptr<platform::CKRecord> record = nullptr) {
        auto sync = sourceFactory->syncManagedObjectWithManagedObject(object);
        // An object the factory has no sync object for fails the test and gives null; the failure
        // does not stop the test, so a caller that goes on must check the result.
        EXPECT_NE(sync, nullptr);
        if (!sync) return nullptr;
        // The record type is the sync object's class name, which apply() later uses to find the
        // identity key and the target object.
        if (!record) record = newRecord(sync->className());
        platform::Error error;
        EXPECT_TRUE(sync->updateRecord(*record, &error)) << error.localizedDescription();
        // Each write counts as one server save: the first gives "tag-1" and a modification date of
        // 1.7e9 + 1 seconds, the second "tag-2" and 1.7e9 + 2. The creation date stays at 1.7e9,
        // also when the same record is written again.
        ++tags;
        record->setServerFields("tag-" + std::to_string(tags), platform::Date::fromTimeIntervalSince1970(1.7e9),
                                platform::Date::fromTimeIntervalSince1970(1.7e9 + tags));
        return record;
    }

    // The record as a fetch hands it over: each asset is a downloaded copy.
    std::shared_ptr<platform::CKRecord> fetched(const platform::CKRecord& record) {
        // The assets are replaced in a copy while the loop walks the original's fields, so the
        // loop is not disturbed and the caller's record keeps pointing at the source files.
        auto copy = std::make_shared<platform::CKRecord>(record);
        for (const auto& [key, value] : record.fields()) {
            if (!value.asset()) continue;
            // Every download needs a name of its own ("asset-1", "asset-2" and so on), because
            // copy_file without options fails when the destination exists. This also lets one
            // record be fetched several times.
            const auto downloaded = downloads / ("asset-" + std::to_string(++assets));
            std::filesystem::copy_file(value.asset()->fileURL(), downloaded);
            copy->setObjectForKey(key, platform::CKRecordValue(platform::CKAsset(downloaded)));
        }
        return copy;
    }

    // A fetched record applied to the target store as the engine does: a new
    // object when the store has none of that identity, else the existing one.
    SyncRecordResult apply(const platform::CKRecord& record) {
        // Starting from Refused means that a creating call which leaves the result unset is not
        // taken for a success.
        SyncRecordResult result = SyncRecordResult::Refused;
        const auto key = SyncManagedObjectFactory::syncManagedObjectKeyForClassName(record.recordType());
        // A record type without a key, a missing identity field or one that is not a string skips
        // the lookup, and the creating call below decides the result.
        const auto* identity = key ? record.objectForKey(*key) : nullptr;
        // An object already there has to be updated here, since the creating call answers
        // AlreadyPresent for it and makes no new object.
        if (identity && identity->string())
            if (auto existing = targetFactory->syncObjectForClassName(record.recordType(), *identity->string()))
                return existing->updateWithRecord(record);
        (void)targetFactory->syncObjectWithClassName(record.recordType(), record, &result);
        return result;
    }

    // ---- Objects of the source store ----
    std::shared_ptr<CATEGORY> sourceCategory(const std::string& id = kCategoryID) {
        auto category = addCategory(*source, id, 3.5, true, true);
        category->setValue(platform::Value("Travel papers"), "DESC");
        category->setValue(platform::Value("IconCategory_Box.png"), "ICON");
        category->setValue(platform::Value(platform::Date::fromTimeIntervalSince1970(1.6e9)),
                           "PASSWORD_LAST_CHANGED_DATE");
        return category;
    }

    // Only the device ID varies between keys made here; the other values are fixed, so two keys of
    // one test differ in nothing else.
    std::shared_ptr<ContextKey> sourceKey(const std::string& device) {
        auto key = std::dynamic_pointer_cast<ContextKey>(source->moc()->insertNewObjectForEntityForName("ContextKey"));
        key->setdevice_UUID(device);
        key->setdevice_type("Phone");
        key->setdevice_description("Anna's phone");
        key->setdevice_userInterfaceIdiom("iPhone");
        key->setenc_key(platform::toBytes("sealed data key"));
        key->setsalt(platform::toBytes("store salt"));
        key->setiter_cnt(10000);
        key->setpasswordType("FourDigitController");
        key->setlastUpdated(platform::Date::fromTimeIntervalSince1970(1.65e9));
        return key;
    }

    // An item of the source store with two field values and, for each file
    // type given, that file's (encrypted, to the record opaque) bytes.
    std::shared_ptr<ITEM> sourceItem(const std::string& id, const std::map<int, std::string>& files) {
        // The item is put into kCategoryID, and the file paths below use the same ID; a test that
        // looks for the files must pass that category too.
        auto item = addItem(*source, id, kCategoryID);
        item->setValue(platform::Value("A note on the item"), "DESCRIPTION");
        item->setValue(platform::Value(kSourceDevice), "ENCRYPT_DEVICE");
        item->setValue(platform::Value(platform::toBytes("sealed name")), "ENC_ITEM_NAME");
        item->setValue(platform::Value(platform::Date::fromTimeIntervalSince1970(1.6e9)), "CREATED_DATE");
        // Two values follow from the files asked for: HAS_CUSTOM_BACKGROUND is true when the map
        // holds type 2, and ENC_FILE_NAME is set when it holds type 3. With {3: "front"} the first
        // is false and the second is set.
        item->setValue(platform::Value(files.count(2) != 0), "HAS_CUSTOM_BACKGROUND");
        if (files.count(3)) item->setValue(platform::Value(platform::toBytes("sealed scan.jpg")), "ENC_FILE_NAME");
        addFieldValue(*item, "login", "sealed login");
        addFieldValue(*item, "custom note", "sealed custom");
        for (const auto& [type, content] : files) {
            // The files go straight to the places the store works out from item, category and
            // type; no value of the item holds their content.
            auto url = file_structure::URLForItem(id, kCategoryID, type, *source);
            writeFile(*url, content);
        }
        return item;
    }

    std::shared_ptr<FIELD_VALUE> addFieldValue(ITEM& item, const std::string& name, const std::string& sealed) {
        // The value is inserted into the source store's context whichever item is passed, so the
        // item must belong to the source store as well.
        auto value =
            std::dynamic_pointer_cast<FIELD_VALUE>(source->moc()->insertNewObjectForEntityForName("FIELD_VALUE"));
        value->setValue(platform::Value(name), "FIELD_NAME");
        value->setValue(platform::Value(platform::toBytes(sealed)), "ENC_STRING_CONTENT");
        item.addFIELD_VALUESObject(value);
        return value;
    }

    // Looks the item up anew on each call; null when the target store has no item with this ID.
    std::shared_ptr<ITEM> targetItem(const std::string& id = kItemID) {
        auto sync = targetFactory->syncObjectForClassName("ITEM", id);
        return sync ? std::dynamic_pointer_cast<ITEM>(sync->managedObject()) : nullptr;
    }

    // Every file below the folder, by path relative to it, with its content
    // ("<folder>" for a folder).
    static std::map<std::string, std::string> filesBelow(const std::filesystem::path& folder) {
        std::map<std::string, std::string> files;
        // The check is needed because the directory iterator throws on a path that does not exist;
        // a missing folder gives an empty map instead.
        if (!std::filesystem::exists(folder)) return files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            files[entry.path().lexically_relative(folder).string()] =
                entry.is_directory() ? std::string("<folder>") : readFile(entry.path());
        return files;
    }

    std::shared_ptr<ContextObject> source;
    std::shared_ptr<ContextObject> target;
    // Declared after the stores, so the factories are destroyed before this fixture lets go of the
    // stores they were given.
    std::unique_ptr<SyncManagedObjectFactory> sourceFactory;
    std::unique_ptr<SyncManagedObjectFactory> targetFactory;
    std::filesystem::path downloads;
    // Both counters run on for the whole test and start at 0 in the next one, as each test gets a
    // fixture of its own.
    int tags = 0;
    int assets = 0;
};

}  // namespace kestrin::test
