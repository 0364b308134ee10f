// Records fetched from the record service, built from the input: a record of
// one of the synchronised types (or another) with fields of every value type,
// assets whose files hold input bytes, and archived values taken as they
// come; applied through the sync objects into a scratch store. The first
// input byte may instead hand the rest to the archive reader alone. Refused
// records are fine; a crash, or a file written outside the store's tree, is not.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "platform/cloudkit/CKRecord.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSKeyedUnarchiver.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "sync/cloudkit/SyncManagedObjectFactory.h"

namespace {

namespace fs = std::filesystem;

// Reads the input front to back; answers zeros once it is used up.
struct Reader {
    const uint8_t* data;
    size_t size;
    uint8_t byte() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
    std::string text(size_t length) {
        length = std::min(length, size);
        std::string out(reinterpret_cast<const char*>(data), length);
        data += length;
        size -= length;
        return out;
    }
    platform::Bytes bytes(size_t length) {
        const std::string t = text(length);
        return platform::Bytes(t.begin(), t.end());
    }
};

const std::vector<std::string> kTypes = {"CATEGORY", "ContextKey", "ITEM", "SECRET"};
// Field names the adapters read, and a few they do not.
const std::vector<std::string> kKeys = {
    "categoryId", "device_UUID", "ITEM_ID", "CAT_NAME", "class", "NAME", "DESC", "ORDER", "IS_MASTER_CODE_PROTECTED",
    "ENC_PASSWORD", "PASSWORD_LAST_CHANGED_DATE", "iter_cnt", "enc_key", "salt", "lastUpdated", "passwordType",
    "HAS_CUSTOM_BACKGROUND", "ENC_FILE_NAME", "ALL_ORDER", "DESCRIPTION", "s_FIELD_VALUES", "s_FIELD_REL",
    "s_SECTIONS", "s_", "assetIcon", "assetFileDoc1", "assetFileDoc2", "ck_recordID", "recordID", "creationDate"};
const std::vector<std::string> kIdentities = {"CA7E6021-0000-4000-8000-000000000001",
                                              "17E30000-0000-4000-8000-000000000001",
                                              "0D0D0D0D-0000-4000-8000-00000000000C",
                                              "7A26E7DE-0000-4000-8000-00000000000B", "..", "../x/y"};
constexpr const char* kThisDevice = "7A26E7DE-0000-4000-8000-00000000000B";

platform::CKRecordValue valueFrom(Reader& in, const fs::path& assets, int& assetCount) {
    const uint8_t kind = in.byte() % 8;
    const size_t length = in.byte();
    switch (kind) {
        case 0: return platform::CKRecordValue(in.text(length));
        case 1: return platform::CKRecordValue(kIdentities[in.byte() % kIdentities.size()]);
        case 2: return platform::CKRecordValue(static_cast<int64_t>(in.byte()) - 2);
        case 3: return platform::CKRecordValue(static_cast<double>(in.byte()) / 3.0);
        case 4: return platform::CKRecordValue(platform::Date::fromTimeIntervalSince1970(in.byte() * 1.0e7));
        case 5: {
            const fs::path file = assets / ("asset-" + std::to_string(++assetCount));
            (void)kestrin::fuzz::writeInput(file, in.data, std::min<size_t>(length, in.size));
            (void)in.text(length);
            return platform::CKRecordValue(platform::CKAsset(file));
        }
        case 6: return platform::CKRecordValue(platform::CKAsset(assets / "missing"));
        default: return platform::CKRecordValue(in.bytes(length * 4));
    }
}

struct Scratch {
    fs::path folder;
    std::shared_ptr<kestrin::ContextObject> store;
};

Scratch& scratch() {
    static Scratch s = [] {
        platform::MainRunLoop::makeCurrentThreadMain();
        Scratch made;
        made.folder = kestrin::fuzz::scratchFolder();
        platform::DeviceFolder::setHome(made.folder / "device");
        made.store = kestrin::ContextObject::contextWithName("FuzzRecords");
        made.store->regenerateAllContextPath();
        kestrin::ContextManagement::sharedInstance()->managedObjectContextForType(
            made.store, [](bool, std::shared_ptr<platform::NSManagedObjectContext>) {});
        if (!made.store->moc()) std::abort();
        return made;
    }();
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Reader in{data + 1, size - 1};
    if (data[0] % 4 == 0) {
        (void)platform::NSKeyedUnarchiver::unarchiveObjectWithData(in.bytes(in.size));
        return 0;
    }
    Scratch& s = scratch();
    const fs::path assets = s.folder / "assets";
    fs::create_directories(assets);
    const std::string type = kTypes[in.byte() % kTypes.size()];
    platform::CKRecord record(type, platform::CKRecordID("fuzz", platform::CKRecordZoneID("syncZone")));
    int assetCount = 0;
    for (int fields = in.byte() % 24; fields > 0 && in.size > 0; --fields) {
        const std::string key = kKeys[in.byte() % kKeys.size()];
        record.setObjectForKey(key, valueFrom(in, assets, assetCount));
    }
    if (in.byte() % 2) record.setServerFields(in.text(8), platform::Date::fromTimeIntervalSince1970(1), {});

    kestrin::SyncManagedObjectFactory factory(kestrin::SyncRecordScope{s.store, kThisDevice});
    kestrin::SyncRecordResult result = kestrin::SyncRecordResult::Refused;
    if (auto made = factory.syncObjectWithClassName(type, record, &result)) {
        // Applied again, as an update of the object now present.
        (void)made->updateWithRecord(record);
        platform::CKRecord written(type, platform::CKRecordID("out", platform::CKRecordZoneID("syncZone")));
        (void)made->updateRecord(written);
        made->deleteObject();
    }
    s.store->moc()->rollback();

    // Only the store's tree and the assets folder may have been written into.
    const fs::path device = s.folder / "device";
    for (const auto& entry : fs::directory_iterator(s.folder))
        if (entry.path() != device && entry.path() != assets) std::abort();
    fs::remove_all(s.store->contextRootDirectoryPath());
    fs::remove_all(s.store->dataKeyDirectory());
    fs::remove_all(assets);
    return 0;
}
