#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "platform/cloudkit/CKError.h"
#include "platform/foundation/NSKeyedArchiver.h"
#include "platform/foundation/NSUserDefaults.h"
#include "store/ZMFileType.h"
#include "sync/cloudkit/SyncParkedRecords.h"
#include "tests/support/CloudServiceFiles.h"
#include "tests/sync/cloudkit/SyncEngineFixture.h"

namespace kestrin::test {
namespace {

using platform::CKRecord;
using platform::CKRecordValue;

constexpr const char* kBad = "17E30000-0000-4000-8000-0000000000D1";
constexpr const char* kGood = "17E30000-0000-4000-8000-0000000000D2";
constexpr const char* kBefore = "17E30000-0000-4000-8000-0000000000D3";

// How the record of an item of A is made bad on the service: its stored
// fields damaged in place, or a field of it changed by another writer.
struct BadRecord {
    std::string name;
    // Given the record as the service has it and a record store to write with.
    std::function<void(AAPLCloudManager&, CKRecord&)> spoil;
};

void PrintTo(const BadRecord& c, std::ostream* out) { *out << c.name; }

std::string caseName(const std::string& text) {
    std::string name;
    for (const char c : text)
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    return name;
}

std::vector<BadRecord> badRecords() {
    std::vector<BadRecord> cases;
    for (auto& stored : unreadableFieldCases()) {
        cases.push_back({stored.name, [bytes = stored.bytes](AAPLCloudManager&, CKRecord& record) {
                             const auto folder =
                                 platform::CKContainer::folderFor(AAPLCloudManager::kCloudKitContainerIdentifier);
                             ASSERT_TRUE(folder);
                             setStoredFields(*folder, record.recordID().recordName(), bytes);
                         }});
    }
    auto changed = [](const char* key, CKRecordValue value) {
        return [key, value](AAPLCloudManager& writer, CKRecord& record) {
            record.setObjectForKey(key, value);
            std::optional<bool> saved;
            writer.saveRecord(std::make_shared<CKRecord>(record),
                                               [&](std::shared_ptr<CKRecord> r, auto) { saved = r != nullptr; });
            ASSERT_TRUE(settleUntil([&] { return saved.has_value(); }));
            ASSERT_TRUE(*saved);
        };
    };
    cases.push_back({"an item identifier of the wrong type", changed("ITEM_ID", CKRecordValue(int64_t{12}))});
    cases.push_back({"field values nested too deep",
                     changed("s_FIELD_VALUES", CKRecordValue(platform::NSKeyedArchiver::archivedDataWithRootObject(
                                                   nestedArrays(1000))))});
    return cases;
}

class SyncUnreadableRecordTest : public SyncEngineTest, public ::testing::WithParamInterface<BadRecord> {
protected:
    // A and B synchronised; then, on the service, A's item kBad made bad and
    // A's item kGood stored after it.
    void prepare() {
        ASSERT_TRUE(initialSync(*a));
        ASSERT_TRUE(push(*a, *source, sourceCategory()).first);
        ASSERT_TRUE(push(*a, *source, itemOnA(kBefore, "before")).first);
        ASSERT_TRUE(initialSync(*b));
        ASSERT_TRUE(itemOf(*target, kBefore));
        ASSERT_TRUE(push(*a, *source, itemOnA(kBad, "bad")).first);
        auto [record, error] = serverRecord(*source, kBad);
        ASSERT_TRUE(record);
        badRecordName = record->recordID().recordName();
        GetParam().spoil(*a->cloudManager(), *record);
        ASSERT_TRUE(push(*a, *source, itemOnA(kGood, "good")).first);
    }
    void relaunchB() {
        settleIdle(*b);
        b.reset();
        b = makeEngine(target, kTargetDevice, "B");
    }
    std::string badRecordName;
};

// The bad record is parked with why, once, and stops nothing: the good
// record after it is applied, the change token moves past both, and neither a
// later launch nor a fetch from the start brings it back as news.
TEST_P(SyncUnreadableRecordTest, IsParkedOnceAndTheGoodRecordAfterItIsApplied) {
    ASSERT_NO_FATAL_FAILURE(prepare());
    EXPECT_TRUE(pass(*b));
    EXPECT_FALSE(b->lastFetchError());
    EXPECT_EQ(descriptionOf(itemOf(*target, kGood)), "good");
    EXPECT_FALSE(itemOf(*target, kBad));
    ASSERT_EQ(b->parkedRecords().count(), 1u);
    // As it was kept, for a look at every later launch.
    const auto kept = SyncParkedRecords(SyncEngine::parkedRecordsURL(root() / "syncTokenB")).entries();
    ASSERT_EQ(kept.size(), 1u);
    const auto& parked = kept.front();
    EXPECT_EQ(parked.recordName, badRecordName);
    EXPECT_EQ(parked.recordType, "ITEM");
    EXPECT_FALSE(parked.reason.empty());

    relaunchB();
    EXPECT_TRUE(pass(*b));
    EXPECT_EQ(b->lastNbChanges(), 0);
    ASSERT_EQ(b->parkedRecords().count(), 1u);
    EXPECT_EQ(b->parkedRecords().entries().front().parkedOn, parked.parkedOn);

    std::optional<bool> resynchronised;
    b->troubleShootingForSynchronizationWithProgress(nullptr, [&](bool ok) { resynchronised = ok; });
    ASSERT_TRUE(settleUntil([&] { return resynchronised.has_value(); }));
    settleIdle(*b);
    EXPECT_TRUE(*resynchronised);
    EXPECT_EQ(descriptionOf(itemOf(*target, kGood)), "good");
    EXPECT_EQ(descriptionOf(itemOf(*target, kBefore)), "before");
    ASSERT_EQ(b->parkedRecords().count(), 1u);
    EXPECT_EQ(b->parkedRecords().entries().front().parkedOn, parked.parkedOn);

    // A's next edit of the item writes its record whole again: B applies it
    // and it is set aside no more.
    auto edited = itemOf(*source, kBad);
    ASSERT_TRUE(edited);
    edited->setValue(platform::Value("mended"), "DESCRIPTION");
    ASSERT_TRUE(push(*a, *source, edited).first);
    EXPECT_TRUE(pass(*b));
    EXPECT_EQ(descriptionOf(itemOf(*target, kBad)), "mended");
    EXPECT_EQ(b->parkedRecords().count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(EachKind, SyncUnreadableRecordTest, ::testing::ValuesIn(badRecords()),
                         [](const auto& info) { return caseName(info.param.name); });

// How the kept file of a record's asset is left in the service's asset
// store by a damaged or hostile peer.
struct AssetDamage {
    std::string name;
    std::function<void(const std::filesystem::path&)> damage;
};

void PrintTo(const AssetDamage& c, std::ostream* out) { *out << c.name; }

std::vector<AssetDamage> assetDamages() {
    return {{"the asset file missing", [](const std::filesystem::path& file) { std::filesystem::remove(file); }},
            {"the asset file of another size",
             [](const std::filesystem::path& file) { writeFileBytes(file, fileBytes(file) + " and more"); }}};
}

class SyncUnreadableAssetTest : public SyncEngineTest, public ::testing::WithParamInterface<AssetDamage> {
protected:
    std::filesystem::path documentOf(ContextObject& store) const {
        return *file_structure::URLForItem(kBad, kCategoryID, FileTypeFileDocument, store);
    }
    // Writes the item's document on A and sends the item.
    void pushDocument(const std::string& description, const std::string& content) {
        auto item = itemOf(*source, kBad);
        ASSERT_TRUE(item);
        item->setValue(platform::Value(description), "DESCRIPTION");
        writeFileBytes(documentOf(*source), content);
        ASSERT_TRUE(push(*a, *source, item).first);
    }
    // The service's kept file of that content.
    static std::filesystem::path keptAsset(const std::string& content) {
        const auto folder = platform::CKContainer::folderFor(AAPLCloudManager::kCloudKitContainerIdentifier);
        EXPECT_TRUE(folder);
        if (!folder) return {};
        for (const auto& entry : std::filesystem::recursive_directory_iterator(*folder / "Assets"))
            if (entry.is_regular_file() && fileBytes(entry.path()) == content) return entry.path();
        ADD_FAILURE() << "no kept asset of " << content;
        return {};
    }
};

// A new version whose asset the service cannot hand out is parked with why,
// once: B's item keeps its fields and its document, at this launch and the
// next, and the good record after it is applied. A's next version mends it.
TEST_P(SyncUnreadableAssetTest, IsParkedAndTheLocalFileStays) {
    ASSERT_TRUE(initialSync(*a));
    ASSERT_TRUE(push(*a, *source, sourceCategory()).first);
    auto item = sourceItem(kBad, {{FileTypeFileDocument, "first scan"}});
    item->setValue(platform::Value("first"), "DESCRIPTION");
    ASSERT_TRUE(push(*a, *source, item).first);
    ASSERT_TRUE(initialSync(*b));
    ASSERT_EQ(fileBytes(documentOf(*target)), "first scan");

    ASSERT_NO_FATAL_FAILURE(pushDocument("second", "second scan"));
    const auto asset = keptAsset("second scan");
    ASSERT_FALSE(asset.empty());
    GetParam().damage(asset);
    ASSERT_TRUE(push(*a, *source, itemOnA(kGood, "good")).first);

    EXPECT_TRUE(pass(*b));
    EXPECT_FALSE(b->lastFetchError());
    EXPECT_EQ(descriptionOf(itemOf(*target, kGood)), "good");
    EXPECT_EQ(descriptionOf(itemOf(*target, kBad)), "first");
    EXPECT_EQ(fileBytes(documentOf(*target)), "first scan");
    ASSERT_EQ(b->parkedRecords().count(), 1u);
    const auto kept = SyncParkedRecords(SyncEngine::parkedRecordsURL(root() / "syncTokenB")).entries();
    ASSERT_EQ(kept.size(), 1u);
    const auto& parked = kept.front();
    EXPECT_EQ(parked.recordType, "ITEM");
    EXPECT_FALSE(parked.reason.empty());

    settleIdle(*b);
    b.reset();
    b = makeEngine(target, kTargetDevice, "B");
    EXPECT_TRUE(pass(*b));
    EXPECT_EQ(b->lastNbChanges(), 0);
    EXPECT_EQ(descriptionOf(itemOf(*target, kBad)), "first");
    EXPECT_EQ(fileBytes(documentOf(*target)), "first scan");
    ASSERT_EQ(b->parkedRecords().count(), 1u);
    EXPECT_EQ(b->parkedRecords().entries().front().parkedOn, parked.parkedOn);

    ASSERT_NO_FATAL_FAILURE(pushDocument("mended", "third scan"));
    EXPECT_TRUE(pass(*b));
    EXPECT_EQ(descriptionOf(itemOf(*target, kBad)), "mended");
    EXPECT_EQ(fileBytes(documentOf(*target)), "third scan");
    EXPECT_EQ(b->parkedRecords().count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(EachDamage, SyncUnreadableAssetTest, ::testing::ValuesIn(assetDamages()),
                         [](const auto& info) { return caseName(info.param.name); });

class SyncDamagedServiceTest : public SyncEngineTest, public ::testing::WithParamInterface<DatabaseDamage> {};

// A damaged database of the service fails every fetch with its own error,
// which the engine keeps for the user, at every launch: nothing of B is
// deleted, the zone is not taken as gone, the token stays. Once the file is
// mended, the record stored before the damage is fetched and applied.
TEST_P(SyncDamagedServiceTest, FailsEveryFetchClearlyAndTheRecordComesOnceMended) {
    ASSERT_TRUE(initialSync(*a));
    ASSERT_TRUE(push(*a, *source, sourceCategory()).first);
    ASSERT_TRUE(push(*a, *source, itemOnA(kBefore, "before")).first);
    ASSERT_TRUE(initialSync(*b));
    ASSERT_TRUE(push(*a, *source, itemOnA(kGood, "good")).first);
    settleIdle(*a);
    settleIdle(*b);

    const auto folder = platform::CKContainer::folderFor(AAPLCloudManager::kCloudKitContainerIdentifier);
    ASSERT_TRUE(folder);
    const auto file = serviceDatabase(*folder);
    auto database = platform::CKContainer::containerWithIdentifier(AAPLCloudManager::kCloudKitContainerIdentifier)
                        ->privateCloudDatabase();
    database->closeStore();
    foldServiceLog(*folder);
    const std::string intact = fileBytes(file);
    const std::string damaged = GetParam().damage(intact);
    writeFileBytes(file, damaged);
    const std::string token = fileBytes(root() / "syncTokenB");

    for (int launch = 0; launch < 2; ++launch) {
        SCOPED_TRACE(launch);
        EXPECT_FALSE(pass(*b));
        EXPECT_TRUE(b->isServiceDamaged());
        EXPECT_TRUE(b->doesLastFullUpdateFailed());
        EXPECT_EQ(descriptionOf(itemOf(*target, kBefore)), "before");
        EXPECT_FALSE(itemOf(*target, kGood));
        EXPECT_TRUE(alerts.empty());
        EXPECT_TRUE(platform::NSUserDefaults::standardUserDefaults()->stringForKey(AAPLCloudManager::kZoneNameDefaultsKey));
        EXPECT_TRUE(fileBytes(root() / "syncTokenB") == token) << "the change token moved";
        EXPECT_TRUE(fileBytes(file) == damaged) << "the damaged file was written to";
        EXPECT_TRUE(fileBytes(file.string() + platform::CKDatabaseStore::kDamagedCopySuffix) == damaged)
            << "no copy of the damaged file";
        settleIdle(*b);
        b.reset();
        database->closeStore();
        b = makeEngine(target, kTargetDevice, "B");
    }

    writeFileBytes(file, intact);
    EXPECT_TRUE(pass(*b));
    EXPECT_FALSE(b->isServiceDamaged());
    EXPECT_EQ(descriptionOf(itemOf(*target, kGood)), "good");
}

INSTANTIATE_TEST_SUITE_P(EachDamage, SyncDamagedServiceTest, ::testing::ValuesIn(databaseDamageCases()),
                         [](const auto& info) { return caseName(info.param.name); });

}  // namespace
}  // namespace kestrin::test
