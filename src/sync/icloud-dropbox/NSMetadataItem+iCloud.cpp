/*
 * Derives a query result's key, display name and kind from its path and url text alone, without
 * touching the disk.
 */
#include "sync/icloud-dropbox/NSMetadataItem+iCloud.h"

#include "sync/icloud-dropbox/OldUbiquityContainerMarker.h"

namespace kestrin::iCloudMetadata {

namespace fs = std::filesystem;

std::string itemUniqueID(const iCloudMetadataItem& item) { return item.path.value_or(""); }

// The reference points into the item, so it must not outlive it.
const fs::path& fileURL(const iCloudMetadataItem& item) { return item.url; }

std::optional<platform::Date> modificationDate(const iCloudMetadataItem& item) { return item.contentChangeDate; }

std::optional<std::string> downloadingStatus(const iCloudMetadataItem& item) { return item.downloadingStatus; }

// A path ending in "i_12/icon" gives "i_12/icon", so files of the same name in different folders
// stay distinguishable.
std::string displayName(const iCloudMetadataItem& item) {
    const fs::path path(itemUniqueID(item));
    return path.parent_path().filename().string() + "/" + path.filename().string();
}

bool isSyncObject(const iCloudMetadataItem& item) {
    return fs::path(itemUniqueID(item)).filename().string().rfind("sync", 0) == 0;
}

// Tests the item's url, not the path attribute that serves as its key.
bool comesFromOldiCloudContainer(const iCloudMetadataItem& item) {
    return OldUbiquityContainerMarker::pathComesFromOldContainer(item.url.string());
}

}  // namespace kestrin::iCloudMetadata
