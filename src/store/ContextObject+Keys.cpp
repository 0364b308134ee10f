/*
 * Moves device data keys between memory, the store's database and its record files. Clear keys
 * from the vault's DataKeyFactory are encrypted under the store master key, which must be loaded
 * first, and put into a record that is found or made through ContextKeyInteractionController.
 * Record files take another way in: the device comes from the file name, the fields from the
 * property list, and the still encrypted key is stored as it is. Import runs in the opposite
 * direction, opening records with a passcode and handing the clear keys back to the factory. The
 * store's keyRecordMemo links repeated calls, so that an unchanged record is not written again.
 */
#include "store/ContextObject+Keys.h"

#include "common/NSObject+Dispatch.h"
#include "common/iOSMacDevice.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/NSData+Encryption.h"
#include "crypto/NSMutableData+Crypto.h"
#include "crypto/iCloudKeyManagement.h"
#include "platform/coredata/NSFetchRequest.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/PropertyList.h"
#include "platform/log/DDLog.h"
#include "store/ContextKey+FileRepresentation.h"
#include "store/ContextKey.h"
#include "store/ContextKeyInteractionController.h"
#include "store/ContextKeyRecordMemo.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/EncFileManagement.h"
#include "store/NSDate+file_Representation.h"
#include "store/NSURL+file_structure.h"
#include "store/OutsideFileBound.h"
#include "store/Vault.h"

namespace kestrin::Keys {

namespace fs = std::filesystem;

namespace {

// Used both to build a record's path and to recognise a record file, so both sides must keep the
// same extension.
constexpr const char* kRecordExtension = ".plist";

// The data keys of the vault the store belongs to (its registry's); without
// a store, the app's vault's.
std::shared_ptr<DataKeyFactory> dataKeysOf(const std::shared_ptr<ContextObject>& store) {
    return store ? store->registry()->dataKeys() : Vault::app()->dataKeys();
}

// A missing entry or one of another type gives nothing instead of an error, so a malformed field
// in a record file ends up as an unset field of the record.
std::optional<std::string> textOf(const platform::Value& value) {
    if (const auto* text = value.string()) return *text;
    return std::nullopt;
}

// Same rule as textOf: a salt or key that is not stored as data counts as absent.
std::optional<platform::Bytes> dataOf(const platform::Value& value) {
    if (const auto* data = value.data()) return *data;
    return std::nullopt;
}

// An empty dictionary is refused like a wrong type, so such a file can neither create a blank
// record nor clear the fields of an existing one.
bool isUsableKeyInfo(const platform::Value& keyInfo) {
    const auto* dictionary = keyInfo.dictionary();
    return dictionary && !dictionary->empty();
}

// The device a record file belongs to: its name without ".plist".
std::optional<std::string> deviceIDOfRecordFile(const fs::path& url) {
    // The comparison is exact and takes off the last extension only: "a.b.plist" gives "a.b",
    // while "a.PLIST" and "a.plist.tmp" give nothing. A file named just ".plist" has no extension
    // for std::filesystem and is dropped here too.
    if (url.extension() != kRecordExtension) return std::nullopt;
    std::string id = url.stem().string();
    if (id.empty()) return std::nullopt;
    return id;
}

// A key record arrives from the container: one over the property-list bound
// is refused unread, and said so in the log.
std::optional<platform::Value> readKeyRecord(const fs::path& url) {
    // The error is needed to tell a refusal from other failures: a refusal is logged, while a file
    // that cannot be read for another reason gives nothing without a log line from here.
    platform::Error error;
    auto keyInfo = OutsideFileBound::readPropertyList(url, &error);
    if (!keyInfo && OutsideFileBound::isRefusal(error))
        DDLogError("Key record {}: {}", url.string(), error.localizedDescription());
    return keyInfo;
}

}  // namespace

// Callers must tell two answers apart: nothing means there is no context or the fetch failed, an
// empty list means the store really has no records.
std::optional<std::vector<std::shared_ptr<ContextKey>>> contextKeys(const ContextObject& store) {
    platform::assertMainQueue();
    if (!store.moc()) return std::nullopt;
    if (!platform::MainRunLoop::isMainThread())
        DDLogWarn(">>>>>!!!!!! Not calling executeFetchRequest from the main thread !!!!!! | {}: {} (l.{})", __FILE__,
                  __func__, __LINE__);
    platform::Error error;
    auto found = store.moc()->executeFetchRequest(platform::NSFetchRequest(ContextKey::kEntityName), &error);
    if (!found) {
        DDLogError("Error fetching context keys: {}", error.localizedDescription());
        return std::nullopt;
    }
    std::vector<std::shared_ptr<ContextKey>> keys;
    // Objects that are not ContextKey are left out, so the list holds no null pointers.
    for (const auto& object : *found)
        if (auto key = std::dynamic_pointer_cast<ContextKey>(object)) keys.push_back(std::move(key));
    return keys;
}

// A null store and a failed fetch both give an empty list here, so a caller who must notice the
// failure has to use contextKeys.
std::vector<std::shared_ptr<ContextKeyInteractionController>> contextKeysInteractionControllers(
    const std::shared_ptr<ContextObject>& store) {
    platform::assertMainQueue();
    std::vector<std::shared_ptr<ContextKeyInteractionController>> controllers;
    if (!store) return controllers;
    if (auto keys = contextKeys(*store))
        for (const auto& key : *keys)
            controllers.push_back(
                ContextKeyInteractionController::contextKeyInteractionControllerWithContextKey(key, store));
    return controllers;
}

fs::path keyFilePathForDeviceID(const ContextObject& store, const std::string& deviceID) {
    // The extension is added before the name is made safe, so the whole file name goes through
    // safePathComponent and the result stays directly inside the key folder.
    return store.dataKeyDirectory() / EncFileManagement::safePathComponent(deviceID + kRecordExtension);
}

// The order matters: check the inputs, encrypt, ask the memo, and only then touch the database.
// Each early return before the record is looked up leaves the existing records as they were.
void addKeyInContextWithDataKey(const std::shared_ptr<ContextObject>& store, const SecureBytes& dataKey,
                                const std::string& deviceID, const std::string& deviceType,
                                const std::string& deviceDesc, const std::string& deviceUI) {
    platform::assertMainQueue();
    if (dataKey.empty()) {
        DDLogError("No data key was provided!");
        return;
    }
    if (deviceID.empty()) {
        DDLogError("Device ID is not correct!");
        return;
    }
    if (!store || store->masterKey().empty()) {
        DDLogError("Masterkey is not correct!");
        return;
    }
    auto& memo = store->keyRecordMemo();
    // A working copy, because the encryption replaces the buffer's content: it goes in as the
    // clear key and comes out as the bytes for the record. When encryption fails it may still hold
    // the clear key, hence the wipe below.
    platform::Bytes encrypted(dataKey.span().begin(), dataKey.span().end());
    if (!Crypto::encryptWithBinaryKey(encrypted, store->masterKey().span())) {
        // Before any record is made: an empty record must not wait in the
        // context for the next save.
        Encryption::wipeMemory(encrypted);
        // Without this, a later call could match the remembered inputs and skip the write although
        // this attempt failed.
        memo.forget();
        store->persistContextSalt();
        DDLogError("Masterkey is not correct!");
        return;
    }
    // May be unset; the record then gets no passcode type, while the iteration count is looked up
    // with an empty name.
    const std::optional<std::string> passwordType = ContextObject::mainPasswordType();
    // Lists the values the record is given below. A new record field that depends on a parameter
    // or on the store must be added here as well, otherwise a change in that field alone would
    // look current and be skipped. The encrypted bytes are copied, so they can still be set on the
    // record.
    ContextKeyRecordMemo::Inputs inputs{deviceID,
                                        encrypted,
                                        store->salt(),
                                        passwordType,
                                        iCloudKeyManagement::iterationsNbForPasswordType(passwordType.value_or("")),
                                        deviceType,
                                        deviceDesc,
                                        deviceUI};
    // Evaluated anew at each use: once to compare with the remembered stamp, and once after the
    // commit, so that the remembered stamp already includes this function's own save.
    auto stamp = [&store] { return store->moc() ? store->moc()->storeStamp() : std::nullopt; };
    // Making many items in a row asks for the same record each time: when
    // nothing reached the store since it was last written from the same
    // inputs, and the salt is still in the defaults, there is nothing to do.
    if (store->isContextSaltPersisted() && memo.isCurrent(inputs, stamp())) return;
    // Forgotten before anything changes, so an early return or a failed commit below leaves no
    // memo and the next call does the whole work again.
    memo.forget();
    const bool saltPersisted = store->persistContextSalt();
    // Looked up before one is created, which keeps a single record per device when the key is
    // written again.
    auto record = ContextKeyInteractionController::contextKeyInteractionControllerWithDeviceID(deviceID, store);
    if (!record) record = ContextKeyInteractionController::createContextKeyInContext(store);
    if (!record) return;
    record->setDeviceID(deviceID);
    record->setSalt(store->salt());
    record->setPasswordType(passwordType);
    record->setIterationCount(inputs.iterations);
    record->setDeviceType(deviceType);
    record->setDeviceDescription(deviceDesc);
    record->setDeviceUserInterfaceIdiom(deviceUI);
    // The cipher is deterministic: the same key under the same store master
    // key gives the same bytes, so rewriting an unchanged record changes nothing.
    record->setEncryptionKey(encrypted);
    record->commitContextKey();
    // Remembered only once the record and the salt are both where they belong.
    if (saltPersisted && !record->contextKey()->hasChanges())
        memo.remember(std::move(inputs), record->contextKey(), stamp());
}

// A missing key is not an error here but a request to copy. A key that is present but empty is
// different: it goes on to the longer overload, which logs it and stops.
void addKeyInContextWithDataKey(const std::shared_ptr<ContextObject>& store, const std::optional<SecureBytes>& dataKey,
                                const std::string& deviceID) {
    platform::assertMainQueue();
    if (!dataKey) return copyKeyFileFromOtherContextsIfItExistsForDeviceID(store, deviceID);
    addKeyInContextWithDataKey(store, *dataKey, deviceID, iOSMacDevice::deviceType(), iOSMacDevice::deviceDesc(),
                               iOSMacDevice::deviceUserInterface());
}

void copyKeyFileFromOtherContextsIfItExistsForDeviceID(const std::shared_ptr<ContextObject>& store,
                                                       const std::string& deviceID) {
    platform::assertMainQueue();
    if (!store || deviceID.empty()) return;
    // One record per device: a store that has the device's record keeps it.
    if (ContextKeyInteractionController::contextKeyForDeviceID(deviceID, *store)) return;
    for (const auto& other : store->registry()->userAvailableFileContext()) {
        // The store is recognised by its name, not by its pointer, and skipped so that it is not
        // searched as its own source.
        if (other->name() == store->name()) continue;
        auto model = ContextKeyInteractionController::contextKeyForDeviceID(deviceID, *other);
        if (!model) continue;
        if (auto copy = ContextKeyInteractionController::contextKeyInteractionControllerFromModel(*model, store))
            copy->commitContextKey();
        // The search ends at the first store that has a record for the device; later stores are
        // not asked, even if no copy could be made from this one.
        return;
    }
}

// A device without a key in memory leaves the key unset, which sends the call to the copy from
// another store. The result is true whatever happened, so it does not tell whether a record was
// written.
bool updateDataKeyForDeviceID(const std::shared_ptr<ContextObject>& store, const std::string& deviceID) {
    platform::assertMainQueue();
    std::optional<SecureBytes> key;
    if (auto keys = dataKeysOf(store)->availableKeys()) {
        auto it = keys->find(deviceID);
        if (it != keys->end()) key = it->second;
    }
    addKeyInContextWithDataKey(store, key, deviceID);
    return true;
}

void updateAllContextKeysFromAppCentralKeyFile(const std::shared_ptr<ContextObject>& store) {
    platform::assertMainQueue();
    // Nothing here means that no keys are held in memory; the existing records then stay
    // untouched.
    auto keys = dataKeysOf(store)->availableKeys();
    if (!keys) return;
    for (const auto& [deviceID, key] : *keys)
        addKeyInContextWithDataKey(store, std::optional<SecureBytes>(key), deviceID);
}

void addMissingContextKeyFilesIntoDBWithCompletion(ContextObject& store, const std::function<void()>& completion) {
    platform::assertMainQueue();
    if (auto entries = file_structure::contentOfDirectory(store.dataKeyDirectory())) {
        for (const auto& entry : *entries) {
            auto deviceID = deviceIDOfRecordFile(entry);
            // Other files in the folder, such as those without the exact extension, are passed
            // over, and the loop goes on with the next entry.
            if (!deviceID) continue;
            auto keyInfo = readKeyRecord(entry);
            if (!keyInfo) continue;
            addKeyInContextWithKeyInfo(store, *keyInfo, *deviceID);
        }
    }
    // Also reached when the folder could not be listed or no file was usable, so a caller waiting
    // for it is not left hanging.
    if (completion) completion();
}

void addKeyInContextWithKeyInfo(ContextObject& store, const platform::Value& keyInfo, const std::string& deviceID) {
    platform::assertMainQueue();
    if (!isUsableKeyInfo(keyInfo) || deviceID.empty() || !store.moc()) return;
    // This check is what makes the function add without overwriting: running it twice on the same
    // file changes nothing the second time. updateKeyInContextWithKeyInfo is the counterpart that
    // replaces fields.
    if (ContextKeyInteractionController::contextKeyForDeviceID(deviceID, store)) return;
    auto record =
        std::dynamic_pointer_cast<ContextKey>(store.moc()->insertNewObjectForEntityForName(ContextKey::kEntityName));
    if (!record) return;
    if (auto stated = textOf(keyInfo["device_UUID"]); stated && *stated != deviceID)
        DDLogWarn("Key record file {} names another device; the file name is kept", deviceID);
    record->setdevice_UUID(deviceID);
    record->setsalt(dataOf(keyInfo["salt"]));
    // Warns only about a count that is present but not accepted. An absent count is left unset
    // without a warning, and in both cases the record gets no iteration count.
    if (!keyInfo["iter_cnt"].isNull() && !FileRepresentation::acceptedIterationCount(keyInfo["iter_cnt"]))
        DDLogWarn("Key record of {}: iteration count out of range, ignored", deviceID);
    record->setiter_cnt(FileRepresentation::acceptedIterationCount(keyInfo["iter_cnt"]));
    record->setdevice_type(textOf(keyInfo["device_type"]));
    record->setdevice_description(textOf(keyInfo["device_description"]));
    record->setdevice_userInterfaceIdiom(textOf(keyInfo["device_userInterfaceIdiom"]));
    // Stored exactly as read and still encrypted. Whether it can be opened shows only when a
    // passcode is tried on it, as in importContextKeysMatchingPassword.
    record->setenc_key(dataOf(keyInfo["enc_key"]));
    record->setpasswordType(textOf(keyInfo["passwordType"]));
    // The time of this insertion, whatever date the file gives; updateKeyInContextWithKeyInfo
    // takes the file's own date instead.
    record->setlastUpdated(file_Representation::timeStamp());
    EncFileManagement::saveDBInContext(store.moc());
}

void addKeyInContextWithURL(const std::shared_ptr<ContextObject>& store, const fs::path& url) {
    if (!store || !store->moc()) return;
    auto deviceID = deviceIDOfRecordFile(url);
    if (!deviceID) return;
    auto keyInfo = readKeyRecord(url);
    if (!keyInfo) return;
    // The block may run after this call has returned, so it owns copies of the dictionary and
    // identifier and a shared reference that keeps the store alive until then.
    store->moc()->performBlock(
        [store, info = *keyInfo, id = *deviceID] { updateKeyInContextWithKeyInfo(store, info, id); });
}

// Every field is taken from the dictionary, so an entry the file lacks clears the field in an
// existing record; nothing is merged.
void updateKeyInContextWithKeyInfo(const std::shared_ptr<ContextObject>& store, const platform::Value& keyInfo,
                                   const std::string& deviceID) {
    platform::assertMainQueue();
    if (!store || !isUsableKeyInfo(keyInfo) || deviceID.empty()) return;
    auto record = ContextKeyInteractionController::contextKeyInteractionControllerWithDeviceID(deviceID, store);
    if (!record) record = ContextKeyInteractionController::createContextKeyInContext(store);
    if (!record) return;
    record->setDeviceID(deviceID);
    record->setDeviceType(textOf(keyInfo["device_type"]));
    record->setDeviceDescription(textOf(keyInfo["device_description"]));
    record->setDeviceUserInterfaceIdiom(textOf(keyInfo["device_userInterfaceIdiom"]));
    record->setPasswordType(textOf(keyInfo["passwordType"]));
    record->setSalt(dataOf(keyInfo["salt"]));
    record->setEncryptionKey(dataOf(keyInfo["enc_key"]));
    // A value that is not a date clears the stamp, so the record does not keep the date of its
    // former content.
    if (const auto* date = keyInfo["lastUpdated"].date())
        record->setLastUpdated(*date);
    else
        record->setLastUpdated(std::nullopt);
    record->setIterationCount(FileRepresentation::acceptedIterationCount(keyInfo["iter_cnt"]));
    // The same file can be reported more than once; when its values match the record, no save
    // follows.
    if (record->changeOccurred()) EncFileManagement::saveDBInContext(store->moc());
}

void importContextKeysMatchingPassword(
    const std::shared_ptr<ContextObject>& store, const std::string& password, const std::string& passwordType,
    std::span<const uint8_t> vaultMasterKey,
    const std::function<void(bool, std::vector<std::shared_ptr<ContextKey>>)>& completion) {
    platform::assertMainQueue();
    auto factory = dataKeysOf(store);
    // What memory held before: a failed save puts it back, so that no later
    // save writes keys this import did not keep.
    const DataKeyFactory::Keys before = factory->availableKeys();
    std::vector<std::shared_ptr<ContextKey>> matching;
    if (store)
        if (auto records = contextKeys(*store))
            for (const auto& record : *records) {
                // Failure is an expected case: a record made under another passcode does not open
                // with this one, and the loop goes on to the next record.
                auto key = FileRepresentation::dataKeyWithPassword(*record, password, passwordType);
                if (!key) {
                    DDLogInfo("Unable to decrypt the key.");
                    continue;
                }
                // A record that opens counts as a match even if it names no device; its key is
                // then not added to the factory, as keys are held by device.
                matching.push_back(record);
                if (auto device = record->device_UUID()) factory->addDataKey(*key, *device);
            }
    platform::Error error;
    // Runs also when no record matched, and then saves the keys that were in memory already.
    if (!factory->saveDataKeysWithMasterKey(vaultMasterKey, EncFileManagement::fileAppKeys(), &error)) {
        DDLogError("Error when saving the new user's datakeys.");
        // Without a match no key was added, so there is nothing to put back.
        if (!matching.empty()) factory->setAvailableKeys(before);
        if (completion) completion(false, {});
        return;
    }
    // Taken before the list is moved into the call: inside the same argument list the order of
    // evaluation is not fixed, and the list could already be empty.
    const bool matched = !matching.empty();
    if (completion) completion(matched, std::move(matching));
}

void openEncryptedKeyFileForDeviceID(const ContextObject& store, const std::string& deviceID,
                                     const std::function<void(bool, std::optional<platform::Value>)>& completion) {
    platform::assertMainQueue();
    // The read is done at once, on the calling thread; only the answer is deferred, so the
    // completion does not run before this function has returned.
    auto keyInfo = file_structure::coordonateReadDict(keyFilePathForDeviceID(store, deviceID));
    if (!completion) return;
    Dispatch::dispatchAsyncMain([completion, keyInfo] {
        // A file that was read but does not hold a dictionary is reported like a missing one.
        if (keyInfo && keyInfo->dictionary())
            completion(true, keyInfo);
        else
            completion(false, std::nullopt);
    });
}

std::optional<SecureBytes> dataKeyForKeyInfo(const platform::Value& keyInfo, const std::optional<std::string>& password,
                                             const std::string& passwordType) {
    return FileRepresentation::dataKeyWithPassword(keyInfo, password, passwordType);
}

}  // namespace kestrin::Keys
