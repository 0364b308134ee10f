#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "sync/cloudkit/SyncManagedObject.h"

namespace kestrin {

// The sync object of an item ("ITEM" records). A record carries the item's
// form (what "item-info.plist" holds): each plain value under its key, each
// list or dictionary archived under "s_" + key; then "CAT_NAME", and the
// item's stored files, still encrypted, as the assets "assetIcon",
// "assetFileDoc1" and "assetFileDoc2".
class SyncManagedObjectItem : public SyncManagedObject {
public:
    static constexpr const char* kClassName = "ITEM";
    static constexpr const char* kObjectIDKey = "ITEM_ID";
    static constexpr const char* kCategoryKey = "CAT_NAME";
    static constexpr const char* kAssetIconKey = "assetIcon";
    static constexpr const char* kAssetFileDoc1Key = "assetFileDoc1";
    static constexpr const char* kAssetFileDoc2Key = "assetFileDoc2";
    static constexpr const char* kSerialPrefix = "s_";

    SyncManagedObjectItem(std::shared_ptr<platform::NSManagedObject> item, SyncRecordScope scope);

    // The sync object of an item; null for another object.
    static std::shared_ptr<SyncManagedObjectItem> syncManagedObjectWithManagedObject(
        const std::shared_ptr<platform::NSManagedObject>& object, SyncRecordScope scope);
    // A new item of the scope's store made from the record; null (and nothing
    // inserted or written) when the record is refused.
    static std::shared_ptr<SyncManagedObjectItem> syncManagedObjectWithClassName(const std::string& className,
                                                                                 const platform::CKRecord& record,
                                                                                 SyncRecordScope scope);

    static std::string serialKey(const std::string& key);
    static bool isKeyASerialKey(const std::string& key);
    static std::string unserialKey(const std::string& key);

    // The item's form from the record's fields: archived values unarchived
    // under their own key, assets and references left out. Nothing when an
    // archived value cannot be read or is no list or dictionary.
    static std::optional<platform::Value> fileInfoFromRecord(const platform::CKRecord& record);

    // The record ends up holding exactly the item's form, "CAT_NAME" and the
    // assets of the files the item has: a field of an earlier write that the
    // form no longer holds is removed, so a cleared value is cleared on every
    // device. False, and the record untouched, when the item's form cannot be
    // made.
    bool updateRecord(platform::CKRecord& record, platform::Error* error = nullptr) override;
    // Checks everything first (identities of UUID form, the form's values
    // against the item's entity, the assets taken in beside their files);
    // only then applies the form and puts the files in place: a file whose
    // asset the record lacks is removed. Then the item's file is written, its
    // thumbnails made again (only marked outdated while the store is in its
    // first synchronisation) and "triggerKVOOnItem" posted.
    SyncRecordResult updateWithRecord(const platform::CKRecord& record) override;
    void deleteConvenientAssociatedObject() override;
    // Its information file, icon and documents.
    std::vector<std::filesystem::path> localVersionFiles() const override;
    // Copies "item-info.plist", "icon" with a custom background, and the
    // documents on the item's first copy or when the store's are newer.
    std::vector<std::filesystem::path> updateRemoteFileSystem(
        const std::optional<std::filesystem::path>& containerRoot) override;
};

}  // namespace kestrin
