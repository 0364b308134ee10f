/*
 * Applies altered records to a target store and checks that they are turned down with the right
 * result and leave no trace. The source store writes a valid record, which is fetched back,
 * changed by one case and applied to the target. A snapshot taken just before is compared with one
 * taken after, and the target's context must have no pending changes. Two further tests cover a
 * record type the factory does not know and the key record of the target's own device.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/foundation/NSKeyedArchiver.h"
#include "store/ContextObject+Keys.h"
#include "store/ZMFileType.h"
#include "tests/sync/cloudkit/SyncRecordFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using platform::CKRecord;
using platform::CKRecordValue;
using platform::Value;

// Records from the server that must be refused, whatever the target holds:
// nothing of them reaches the target's context or files.
class SyncHostileRecordTest : public SyncRecordTest {
protected:
    // Gives the target a category and its own device key, and the source a different category,
    // another device's key and an item with an icon. The source's objects are thus new to the
    // target at first. Both stores are saved, so that pending changes seen later come from the
    // record under test.
    void SetUp() override {
        SyncRecordTest::SetUp();
        addCategory(*target, kCategoryID);
        ownKey = sourceKey(kTargetDevice);
        auto own = std::dynamic_pointer_cast<ContextKey>(target->moc()->insertNewObjectForEntityForName("ContextKey"));
        // A managed object belongs to its context, so the key made in the source is copied
        // attribute by attribute into a new object of the target. The source's one is deleted
        // after the copy, since the values are read from it, and ownKey then points to the
        // target's.
        for (const auto& attribute : own->entity().attributes())
            own->setValue(ownKey->valueForKey(attribute.name()), attribute.name());
        source->moc()->deleteObject(ownKey);
        ownKey = own;
        save(*target);
        sourceCategory("CA7E6021-0000-4000-8000-000000000009");
        sourceKey(kOtherDevice);
        // The item has an icon so that its record carries an asset, which the cases with missing
        // assets need.
        sourceItem(kItemID, {{FileTypeItemIcon, "sealed icon"}});
        save(*source);
    }

    // The record goes through the real write and fetch, so before a case changes it there is
    // nothing to refuse. A type other than the first two is taken as ITEM.
    std::shared_ptr<CKRecord> validRecord(const std::string& type) {
        if (type == "CATEGORY") return fetched(*write(sourceFactory->syncObjectForClassName(type, "CA7E6021-0000-4000-8000-000000000009")->managedObject()));
        if (type == "ContextKey") return fetched(*write(sourceFactory->syncObjectForClassName(type, kOtherDevice)->managedObject()));
        return fetched(*write(sourceFactory->syncObjectForClassName("ITEM", kItemID)->managedObject()));
    }

    // What the target holds: its files and key files, and its objects' forms.
    std::map<std::string, std::string> snapshot() {
        // Files are kept by path and content, and key files get the prefix "keys/" so that equal
        // paths do not overwrite each other. Objects enter as a count per entity: one item gives
        // "rows/ITEM" the text "1". A changed value in an existing object does not alter the
        // count; the check for pending changes is there for that.
        auto files = filesBelow(target->directoryPath() / ContextObject::kRootFolderName);
        for (const auto& [path, content] : filesBelow(target->dataKeyDirectory())) files["keys/" + path] = content;
        for (const char* entity : {"CATEGORY", "ContextKey", "ITEM", "FIELD_VALUE"})
            files[std::string("rows/") + entity] =
                std::to_string(targetFactory->fetchManagedObjectClassName(entity, nullptr)->size());
        return files;
    }

    std::shared_ptr<ContextKey> ownKey;
};

// The innermost list is there before the loop, so depth counts the lists around it: nested(0) is
// one list holding the text, and nested(40) is 41 lists deep.
Value nested(int depth) {
    Value value = Value(Value::Array{Value("leaf")});
    for (int i = 0; i < depth; ++i) value = Value(Value::Array{value});
    return value;
}

// Wraps one element in the list that a field values archive is expected to hold, so a case can
// spoil the element and keep the outer form right.
Value fieldValues(Value element) { return Value(Value::Array{std::move(element)}); }

// The chosen key is set last, so it can also replace one of the two defaults: with "FIELD_NAME"
// the text "login" gives way to the value passed in.
Value fieldValue(const std::string& key, Value value, const std::string& className = "FIELD_VALUE") {
    Value form;
    form.set("class", Value(className));
    form.set("FIELD_NAME", Value("login"));
    form.set(key, std::move(value));
    return form;
}

// The archive itself is well formed, so a refusal comes from what is in it and not from a failure
// to read it.
CKRecordValue archive(const Value& value) { return CKRecordValue(platform::NSKeyedArchiver::archivedDataWithRootObject(value)); }

// A case names the record type to start from and the change to make. The expected result is
// Refused unless the case says otherwise, as the one with this device's own key does.
struct Case {
    const char* name;
    const char* type;
    std::function<void(CKRecord&)> mutate;
    SyncRecordResult expected = SyncRecordResult::Refused;
};

std::vector<Case> hostileCases() {
    // The key and value are captured by copy because the functions are called after hostileCases
    // has returned. The keys are string literals, so copying the pointer is enough.
    auto set = [](const char* key, CKRecordValue value) {
        return [key, value](CKRecord& record) { record.setObjectForKey(key, value); };
    };
    // Apart from the key record of this device, a case touches a single field, so a failure points
    // to the check of that field. The cases cover identifiers that would act as paths, missing
    // values, wrong types, numbers out of range and archives of the wrong shape. The huge
    // iteration count is given as int64_t because 4000000000 is beyond the 2147483647 a 32-bit int
    // can hold.
    return {
        {"category identifier climbing out", "CATEGORY", set("categoryId", "../../../../Library/Preferences")},
        {"category identifier with a slash", "CATEGORY", set("categoryId", "CA7E6021-0000-4000-8000-00000000/009")},
        {"category identifier missing", "CATEGORY", [](CKRecord& r) { r.removeObjectForKey("categoryId"); }},
        {"item identifier ..", "ITEM", set("ITEM_ID", "..")},
        {"item identifier with a slash", "ITEM", set("ITEM_ID", "17E30000-0000-4000-8000-0000/0000001")},
        {"item category climbing out", "ITEM", set("CAT_NAME", "../../c_CA7E6021-0000-4000-8000-000000000001")},
        {"key device with a slash", "ContextKey", set("device_UUID", "0D0D0D0D-0000-4000-8000-0000000/000C")},
        {"key record of this device", "ContextKey",
         [](CKRecord& r) {
             // Both fields have to change here: the device makes the record claim to be the
             // target's own, and the different key bytes keep it from being the same record as the
             // one held.
             r.setObjectForKey("device_UUID", SyncRecordTest::kTargetDevice);
             r.setObjectForKey("enc_key", CKRecordValue(platform::toBytes("a key written elsewhere")));
         },
         SyncRecordResult::OwnDeviceKeyKept},
        {"field values archive of a text", "ITEM", set("s_FIELD_VALUES", archive(Value("a text")))},
        {"field values archive unreadable", "ITEM", set("s_FIELD_VALUES", CKRecordValue(platform::toBytes("bplist00 junk")))},
        {"field values archive as text", "ITEM", set("s_FIELD_VALUES", "not an archive")},
        {"field values archive too deep", "ITEM", set("s_FIELD_VALUES", archive(nested(40)))},
        {"field value of another class", "ITEM",
         set("s_FIELD_VALUES", archive(fieldValues(fieldValue("ENC_STRING_CONTENT", Value(platform::toBytes("x")), "ITEM"))))},
        {"field value content as text", "ITEM",
         set("s_FIELD_VALUES", archive(fieldValues(fieldValue("ENC_STRING_CONTENT", Value("clear text")))))},
        {"field values not a list", "ITEM", set("s_FIELD_VALUES", archive(fieldValue("FIELD_NAME", Value("x"))))},
        {"item class of a category", "ITEM", set("class", "CATEGORY")},
        {"item order as text", "ITEM", set("ALL_ORDER", "first")},
        {"item flag as text", "ITEM", set("HAS_CUSTOM_BACKGROUND", "yes")},
        {"item name as text", "ITEM", set("ENC_ITEM_NAME", "clear name")},
        {"item icon not an asset", "ITEM", set("assetIcon", "icon")},
        {"item icon asset missing", "ITEM", set("assetIcon", CKRecordValue(platform::CKAsset("/nonexistent/asset")))},
        // The icon is taken in before the first document turns out missing: its copy goes again.
        {"item document asset missing", "ITEM",
         set("assetFileDoc1", CKRecordValue(platform::CKAsset("/nonexistent/asset")))},
        {"category name as number", "CATEGORY", set("NAME", 12)},
        {"category standing for a built-in view", "CATEGORY", set("smartview_type", 2)},
        {"category flag out of range", "CATEGORY", set("IS_MASTER_CODE_PROTECTED", 7)},
        {"category order as text", "CATEGORY", set("ORDER", "high")},
        {"category password as text", "CATEGORY", set("ENC_PASSWORD", "clear password")},
        {"category date as text", "CATEGORY", set("PASSWORD_LAST_CHANGED_DATE", "yesterday")},
        {"key iteration count zero", "ContextKey", set("iter_cnt", 0)},
        {"key iteration count huge", "ContextKey", set("iter_cnt", CKRecordValue(int64_t{4000000000}))},
        {"key iteration count as text", "ContextKey", set("iter_cnt", "10000")},
        {"key data key as text", "ContextKey", set("enc_key", "clear key")},
    };
}

// Each case twice: as a record of an object the target does not have yet, and
// as an update of one it has.
TEST_F(SyncHostileRecordTest, RefusedWithNothingWritten) {
    // The round for new objects must come first. The second round applies and saves valid records,
    // and from then on the target has those objects.
    for (bool present : {false, true}) {
        for (const auto& c : hostileCases()) {
            SCOPED_TRACE(std::string(c.name) + (present ? " (update)" : " (new)"));
            // A record is made afresh for each case, so the change of one does not carry over to
            // the next.
            auto record = validRecord(c.type);
            if (present) {
                // Shows that the record is accepted before it is altered, and puts the object in
                // place for the update. The save keeps this change from being taken for one of the
                // refused record.
                ASSERT_EQ(apply(*record), SyncRecordResult::Applied);
                save(*target);
            }
            // The snapshot comes after the valid record was applied, so its files and rows are
            // part of the expected state.
            const auto before = snapshot();
            c.mutate(*record);
            EXPECT_EQ(apply(*record), c.expected);
            EXPECT_FALSE(target->moc()->hasChanges());
            EXPECT_EQ(snapshot(), before);
            // A failed expectation does not end the loop. The rollback drops whatever such a case
            // left in the context, so the next one starts from the saved state.
            target->moc()->rollback();
        }
    }
}

TEST_F(SyncHostileRecordTest, UnknownRecordTypeMakesNothing) {
    CKRecord record("SECRET", platform::CKRecordID("R1", platform::CKRecordZoneID("syncZone")));
    record.setObjectForKey("categoryId", "CA7E6021-0000-4000-8000-000000000003");
    const auto before = snapshot();
    // The result starts as a value that would be wrong here, so the check below passes only if the
    // factory has set it.
    SyncRecordResult result = SyncRecordResult::Applied;
    EXPECT_FALSE(targetFactory->syncObjectWithClassName("SECRET", record, &result));
    EXPECT_EQ(result, SyncRecordResult::UnknownType);
    EXPECT_FALSE(target->moc()->hasChanges());
    EXPECT_EQ(snapshot(), before);
    // A record of another type than the one asked for is no category either.
    EXPECT_FALSE(targetFactory->syncObjectWithClassName("CATEGORY", record, &result));
    // The outcome differs from the first call: CATEGORY is a known type, but the record is of type
    // SECRET, so it is refused instead of being reported as unknown.
    EXPECT_EQ(result, SyncRecordResult::Refused);
}

// This device's own key record stays as it is; the same record as ours is no news.
TEST_F(SyncHostileRecordTest, OwnKeyRecordIsKeptUnlessTheSame) {
    // The record is filled from the target's own key, so it agrees with it in what it carries. The
    // factory gives back no object, since there is nothing to take in, and reports AlreadyPresent.
    auto ownSync = targetFactory->syncManagedObjectWithManagedObject(ownKey);
    auto same = newRecord("ContextKey");
    ASSERT_TRUE(ownSync->updateRecord(*same));
    SyncRecordResult result = SyncRecordResult::Refused;
    EXPECT_FALSE(targetFactory->syncObjectWithClassName("ContextKey", *same, &result));
    EXPECT_EQ(result, SyncRecordResult::AlreadyPresent);

    // A copy is altered, so the two records differ in the key bytes alone and the change of result
    // comes from them.
    auto other = std::make_shared<CKRecord>(*same);
    other->setObjectForKey("enc_key", CKRecordValue(platform::toBytes("another key")));
    EXPECT_FALSE(targetFactory->syncObjectWithClassName("ContextKey", *other, &result));
    EXPECT_EQ(result, SyncRecordResult::OwnDeviceKeyKept);
    // The same protection must hold when the object is updated directly and not by way of the
    // factory. The key is then compared with its first content to show that neither path wrote to
    // it.
    EXPECT_EQ(ownSync->updateWithRecord(*other), SyncRecordResult::OwnDeviceKeyKept);
    EXPECT_EQ(ownKey->enc_key(), std::optional<platform::Bytes>(platform::toBytes("sealed data key")));
    EXPECT_FALSE(target->moc()->hasChanges());
}

}  // namespace
}  // namespace kestrin::test
