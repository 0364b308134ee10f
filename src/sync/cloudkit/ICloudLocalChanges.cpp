/*
 * Turns a committed object of the store into the change that the iCloud Drive engine can push. The
 * factory supplies the sync object and localRootOf finds the files by the object's entity; when
 * either has no answer, there is no change.
 */
#include "sync/cloudkit/ICloudLocalChanges.h"

#include "store/CATEGORY.h"
#include "store/ContextKey.h"
#include "store/ContextObject+Keys.h"
#include "store/ITEM.h"
#include "store/NSURL+file_structure.h"
#include "sync/cloudkit/SyncManagedObjectFactory.h"

namespace kestrin {

namespace fs = std::filesystem;

namespace {

// The type is found by trying the casts in turn; a missing identity ends the search with nothing,
// since no path can be built from it. An item needs both its own ID and its category's name.
std::optional<fs::path> localRootOf(const ContextObject& store, const std::shared_ptr<platform::NSManagedObject>& object) {
    if (auto category = std::dynamic_pointer_cast<CATEGORY>(object)) {
        if (!category->categoryId()) return std::nullopt;
        return file_structure::URLForCategoryDir(*category->categoryId(), store, false);
    }
    if (auto item = std::dynamic_pointer_cast<ITEM>(object)) {
        if (!item->ITEM_ID() || !item->CAT_NAME()) return std::nullopt;
        return file_structure::URLForItemParentDirectoryForItemID(*item->ITEM_ID(), *item->CAT_NAME(), store, false);
    }
    if (auto key = std::dynamic_pointer_cast<ContextKey>(object)) {
        if (!key->device_UUID()) return std::nullopt;
        return Keys::keyFilePathForDeviceID(store, *key->device_UUID());
    }
    return std::nullopt;
}

}  // namespace

std::optional<ICloudSyncEngine::LocalChange> ICloudLocalChanges::localChange(
    const std::shared_ptr<ContextObject>& store, const std::shared_ptr<platform::NSManagedObject>& object,
    const std::string& deviceID) {
    if (!store || !object) return std::nullopt;
    auto sync = SyncManagedObjectFactory(SyncRecordScope{store, deviceID}).syncManagedObjectWithManagedObject(object);
    if (!sync) return std::nullopt;
    auto root = localRootOf(*store, object);
    if (!root) return std::nullopt;
    // The sync object gets its root before the closure below can run, and it is the same root as
    // the change carries.
    sync->setLocalRootObjectURL(root);
    ICloudSyncEngine::LocalChange change;
    change.localRootObjectURL = root;
    change.isDeleted = sync->isDeleted();
    // The closure shares ownership of the sync object, which therefore lives as long as the change
    // or a copy of it.
    change.updateRemoteFileSystem = [sync](const std::optional<fs::path>& containerRoot) {
        return sync->updateRemoteFileSystem(containerRoot);
    };
    return change;
}

}  // namespace kestrin
