#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "crypto/SecureBytes.h"
#include "platform/foundation/Value.h"

namespace kestrin {
class ContextKey;
class ContextKeyInteractionController;
class ContextObject;
}  // namespace kestrin

// The per-device key records of a store: each device that writes into the
// store leaves its data key there, encrypted with the store master key,
// together with the salt and iteration count that derive that key again from
// the passcode. A record lives in the store's database and as the file
// "<device id>.plist" in its "contextKeys" folder, which other devices,
// synchronisation and backups read. Main thread only, except where said.
namespace kestrin::Keys {

// Every record of the store; nothing (and a log line) when the fetch fails.
std::optional<std::vector<std::shared_ptr<ContextKey>>> contextKeys(const ContextObject& store);
std::vector<std::shared_ptr<ContextKeyInteractionController>> contextKeysInteractionControllers(
    const std::shared_ptr<ContextObject>& store);
// "<device id>.plist" in the store's key folder; the identifier is made one
// safe path component first.
std::filesystem::path keyFilePathForDeviceID(const ContextObject& store, const std::string& deviceID);

// Makes or rewrites the device's record from its clear data key, with the
// store's salt, the main passcode type and its iteration count; nothing
// without a key, a device or a loaded store master key (logged). Only a
// record that changed is written to its file and saved.
void addKeyInContextWithDataKey(const std::shared_ptr<ContextObject>& store, const SecureBytes& dataKey,
                                const std::string& deviceID, const std::string& deviceType,
                                const std::string& deviceDesc, const std::string& deviceUI);
// With a key: the above with this device's descriptors. Without one: the
// device's record is copied from another open store.
void addKeyInContextWithDataKey(const std::shared_ptr<ContextObject>& store, const std::optional<SecureBytes>& dataKey,
                                const std::string& deviceID);
// Copies the device's record from the first other open user store that has
// one, only when this store has none for the device. The copy reaches the
// database with the store's next save; no file is written.
void copyKeyFileFromOtherContextsIfItExistsForDeviceID(const std::shared_ptr<ContextObject>& store,
                                                       const std::string& deviceID);
// The record of the device from the key in memory; YES.
bool updateDataKeyForDeviceID(const std::shared_ptr<ContextObject>& store, const std::string& deviceID);
// A record for every data key in memory (after a passcode change: all re-encrypted).
void updateAllContextKeysFromAppCentralKeyFile(const std::shared_ptr<ContextObject>& store);

// Makes a record for every record file of "contextKeys" whose device has none
// yet, then calls the completion when given. Unreadable files are skipped;
// an existing record is never overwritten here.
void addMissingContextKeyFilesIntoDBWithCompletion(ContextObject& store, const std::function<void()>& completion);
// Makes the record of one record file when the device has none: the device
// identifier is the file's name (never the "device_UUID" inside), an
// iteration count outside 1 to 10,000,000 is dropped, the update stamp is
// now. Saves the store's context; writes no file.
void addKeyInContextWithKeyInfo(ContextObject& store, const platform::Value& keyInfo, const std::string& deviceID);
// A record file changed remotely: read here (any thread), applied on the
// context's queue with updateKeyInContextWithKeyInfo.
void addKeyInContextWithURL(const std::shared_ptr<ContextObject>& store, const std::filesystem::path& url);
// Makes or overwrites the device's record from a record-file dictionary (the
// device named by the file); saves when anything changed; writes no file.
void updateKeyInContextWithKeyInfo(const std::shared_ptr<ContextObject>& store, const platform::Value& keyInfo,
                                   const std::string& deviceID);

// Recovers with the passcode every data key the store's records hold, adds
// them to the keys in memory (a device that has one keeps it) and saves the
// keys in memory as the main key file under the vault master key. The
// completion gets YES when at least one record matched and the file was
// saved, with the matching records; NO and nothing when the save failed, the
// keys in memory then being those held before.
void importContextKeysMatchingPassword(
    const std::shared_ptr<ContextObject>& store, const std::string& password, const std::string& passwordType,
    std::span<const uint8_t> vaultMasterKey,
    const std::function<void(bool, std::vector<std::shared_ptr<ContextKey>>)>& completion);

// Reads the device's record file (coordinated) and calls the completion on the
// main queue with YES and the dictionary, or NO and nothing.
void openEncryptedKeyFileForDeviceID(const ContextObject& store, const std::string& deviceID,
                                     const std::function<void(bool, std::optional<platform::Value>)>& completion);
std::optional<SecureBytes> dataKeyForKeyInfo(const platform::Value& keyInfo, const std::optional<std::string>& password,
                                             const std::string& passwordType);

}  // namespace kestrin::Keys
