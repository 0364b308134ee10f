#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/Date.h"
#include "sync/icloud-dropbox/iCloudMetadataItem.h"

// What the synchronisation reads of one metadata query result. Stateless.
namespace kestrin::iCloudMetadata {

// The path attribute; "" when the query reported none. The key of the
// engine's sync status and waiting list.
std::string itemUniqueID(const iCloudMetadataItem& item);
const std::filesystem::path& fileURL(const iCloudMetadataItem& item);
std::optional<platform::Date> modificationDate(const iCloudMetadataItem& item);
std::optional<std::string> downloadingStatus(const iCloudMetadataItem& item);
// The path's parent folder name, "/", and its last component.
std::string displayName(const iCloudMetadataItem& item);
// The path's last component begins with "sync".
bool isSyncObject(const iCloudMetadataItem& item);
// The file lies in the device's older container: its path holds that
// container's folder name, whatever the case or accents.
bool comesFromOldiCloudContainer(const iCloudMetadataItem& item);

}  // namespace kestrin::iCloudMetadata
