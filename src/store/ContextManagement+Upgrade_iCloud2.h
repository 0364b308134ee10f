#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Bytes.h"

namespace kestrin {
class ContextObject;
class ITEM;
}  // namespace kestrin

// The upgrade of a store written in the earlier layout (one folder per
// document type, key records as KEYS rows in the database) to the current
// tree (one folder per category and per item, key records as files). The
// upgrade never deletes an item: an item whose documents could not all be
// brought over stays in the database, is counted and reported, and the store
// stays marked as needing the upgrade, so that a later run finishes it. An
// earlier folder is removed only once every document was brought out of the
// store's folders. Main thread (the store's context).
namespace kestrin::Upgrade_iCloud2 {

// User default: an iCloud Drive store holding data was upgraded, so the
// user should upgrade the other devices too.
inline constexpr const char* kNeedWarningUserOfUpgradingOtherDeviceKey = "NeedWarningUserOfUpgradingOtherDevice";

// Writes one device's earlier iCloud key record at the URL (the record's
// encrypted key, device identifier, type, description and idiom); YES when it
// wrote. The cloud document synchronisation installs its writer.
using KeyRecordWriter = std::function<bool(const std::filesystem::path& url, const platform::Bytes& encryptedKey,
                                           const std::string& deviceID, const std::string& deviceType,
                                           const std::string& deviceDesc, const std::string& deviceUserInterface)>;

// Upgrades the store: with the delete option the documents are moved and
// the earlier folders removed, without it they are copied and the earlier
// layout stays. The key records of an iCloud Drive store go through the
// writer (none: they are not written). Answers YES when the store is complete
// and marked upgraded.
bool upgradeContext(const std::shared_ptr<ContextObject>& store, bool deleteOption,
                    const KeyRecordWriter& writeKeyRecord);
// Every document of the item, in the walk order of the document types; NO
// at the first one that could not be brought over.
bool upgradeAllAssociatedFileForItem(const ITEM& item, ContextObject& store, bool copyOption);
// One document: YES when it has no earlier file, is already in place, or was
// moved or copied; NO when it is mandatory and not downloaded, or the move
// or copy failed. A document already at its new place is never overwritten.
bool upgradeDocumentType(int type, const ITEM& item, ContextObject& store, bool copyOption);
// The item's document (FileTypeFileDocument) is the only mandatory one.
bool isFileTypeMandatory(int type);
// Deletes the earlier folder of the type when it exists.
void removeDocumentTypeFolder(int type, ContextObject& store);
// Writes the store's KEYS records (newest first) through the writer as
// earlier iCloud key files of devices that have none yet; a device
// identifier that is no safe file name is skipped. A failed fetch is
// reported ("extractKeyFromContext").
void extractKeyFromContext(const ContextObject& store, const KeyRecordWriter& writeKeyRecord);
// The store has no upgrade mark ("context-info.plist").
bool contextNeedUpgrade(const ContextObject& store);
// Writes the upgrade mark {"timeStamp": now}; answers whether it was written.
bool contextHasBeenUpgraded(ContextObject& store);
void setNeedWarningUserOfUpgradingOtherDevice(bool value);
bool needWarningUserOfUpgradingOtherDevice();

}  // namespace kestrin::Upgrade_iCloud2
