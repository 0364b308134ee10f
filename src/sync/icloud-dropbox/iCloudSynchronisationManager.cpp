/*
 * Keeps one key record per device as a file in the cloud container's key folder, and reads,
 * writes, re-encrypts and imports these records. The asynchronous calls work out the path on the
 * caller's thread, queue the file work and post the answer to the main queue. Keys given as bytes
 * or as text are encrypted first and both end in writeRecord, which merges them into the stored
 * record. Work that already runs inside coordinatedWrite reads with coordination turned off.
 * Queued blocks may use the manager, so the destructor empties the queue before the members go.
 */
#include "sync/icloud-dropbox/iCloudSynchronisationManager.h"

#include "common/NSObject+Dispatch.h"
#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/MasterKeyManagement.h"
#include "crypto/NSData+Encryption.h"
#include "crypto/NSMutableData+Crypto.h"
#include "crypto/iCloudKeyManagement.h"
#include "platform/foundation/NSFileCoordinator.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/UIImage.h"
#include "platform/log/DDLog.h"
#include "store/ErrorManagement.h"
#include "store/NSDate+file_Representation.h"
#include "store/NSURL+file_information.h"
#include "store/NSURL+file_structure.h"
#include "sync/icloud-dropbox/ContainerRelativePath.h"

namespace kestrin {

namespace fs = std::filesystem;
using platform::Value;

namespace {

// The answer is posted, so a completion does not run inside the call that asked for it, even when
// the failure is known at once.
void answerOnMain(const iCloudSynchronisationManager::RecordCompletion& completion, bool found,
                  std::optional<Value> record) {
    if (!completion) return;
    Dispatch::dispatchAsyncMain([completion, found, record = std::move(record)] { completion(found, record); });
}

// A record read (with coordination unless the caller holds it): the
// dictionary, or nothing for a missing file; a file that exists but holds no
// dictionary is `damaged`.
std::optional<Value> readRecord(const fs::path& url, bool coordinated, bool* damaged) {
    *damaged = false;
    // A missing file leaves `damaged` at false. writeRecord relies on this difference: missing
    // means create, damaged means keep the old file aside first.
    if (!file_information::fileExist(url)) return std::nullopt;
    auto record = file_structure::readDictCoordinated(url, coordinated);
    // A failed read of an existing file counts as damaged too, not only a content of the wrong
    // kind.
    if (!record || !record->dictionary()) {
        *damaged = true;
        return std::nullopt;
    }
    return record;
}

// Sets the key when its value differs; answers whether it did.
bool setIfDifferent(Value& record, const char* key, const Value& value) {
    // A key the record lacks counts as different, so a record without, say, a device type gains it
    // on the next write.
    if (record.contains(key) && record[key] == value) return false;
    record.set(key, value);
    return true;
}

void answerResultOnMain(const iCloudSynchronisationManager::ResultCompletion& completion, bool ok) {
    if (completion) Dispatch::dispatchAsyncMain([completion, ok] { completion(ok); });
}

// Overwrites a text that held key material.
void wipeText(std::string& text) {
    // The bytes are overwritten before clear(), which only resets the length and would leave them
    // in the buffer.
    secureZero(text.data(), text.size());
    text.clear();
}

// A passcode or key text handed to queued work: one copy, shared by every
// copy of the work, wiped when the last one lets it go.
struct SecretText {
    explicit SecretText(std::string value) : text(std::move(value)) {}
    ~SecretText() { wipeText(text); }
    // Not copyable, so there is one buffer to wipe; copies of a queued block share it through the
    // pointer from secret().
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;
    std::string text;
};

std::shared_ptr<SecretText> secret(const std::string& text) { return std::make_shared<SecretText>(text); }

}  // namespace

iCloudSynchronisationManager::iCloudSynchronisationManager(KeyFolder keyFolder, KeyServices services,
                                                           DocumentDownload download)
    : keyFolder_(std::move(keyFolder)),
      services_(std::move(services)),
      download_(std::move(download)),
      fileAccessWorkingQueue_(std::make_shared<platform::NSOperationQueue>()) {
    fileAccessWorkingQueue_->setName(kQueueName);
    fileAccessWorkingQueue_->setMaxConcurrentOperationCount(kMaxConcurrentOperations);
    auto& center = platform::NSNotificationCenter::defaultCenter();
    // Both handlers capture this manager, so their handles are kept in observers_ and released
    // first in the destructor.
    observers_.push_back(center.addObserverForName(kSynchEnableNotification, nullptr,
                                                   [this](const platform::NSNotification&) { iCloudSynchEnable(); }));
    observers_.push_back(center.addObserverForName(kSynchDisableNotification, nullptr,
                                                   [this](const platform::NSNotification&) { iCloudSynchDisable(); }));
}

iCloudSynchronisationManager::~iCloudSynchronisationManager() {
    observers_.clear();
    // Queued key work uses this manager: what has not started is dropped,
    // what runs is waited for.
    fileAccessWorkingQueue_->cancelAllOperations();
    // Completions are posted from inside the queued blocks, so dropped work never answers. An
    // answer already posted to the main queue can still arrive after the manager is gone, as it
    // holds only the completion and its values. Destroying the manager from one of its own
    // operations would make that operation wait for itself.
    fileAccessWorkingQueue_->waitUntilAllOperationsAreFinished();
}

bool iCloudSynchronisationManager::pushInAtURL(const fs::path& url, const platform::Bytes& encryptedKey,
                                               const std::string& deviceID, const std::string& deviceType,
                                               const std::string& deviceDesc,
                                               const std::string& deviceUserInterface) {
    // Coordinates the read and the write itself; a caller that already holds the coordination has
    // to go through writeRecord with false.
    return writeRecord(url, encryptedKey, deviceID, deviceType, deviceDesc, deviceUserInterface, true);
}

// Reads the stored record, sets only the fields that differ, and writes the whole dictionary back,
// so keys it does not know survive. Example: the stored description is "A" and the call brings "B"
// with the rest equal: the description and "lastUpdated" change and the file is written. The same
// call repeated finds four equal fields and returns false before the file is touched.
bool iCloudSynchronisationManager::writeRecord(const fs::path& url, const platform::Bytes& encryptedKey,
                                               const std::string& deviceID, const std::string& deviceType,
                                               const std::string& deviceDesc, const std::string& deviceUserInterface,
                                               bool coordinated) {
    if (deviceID.empty()) return false;
    bool damaged = false;
    auto existing = readRecord(url, coordinated, &damaged);
    if (damaged) {
        platform::Error error;
        // The move comes before the write, which would otherwise replace the unreadable bytes for
        // good. If the move fails, nothing is written and the old file stays in place. After a
        // successful move `existing` is empty, so the code below builds a new record.
        const auto aside = platform::NSFileManager::moveItemAsideAtPath(url, &error);
        if (!aside) {
            ErrorManagement::displayCriticalError(error, "pushInAtURL");
            return false;
        }
        DDLogError("The unreadable key record {} was kept aside as {}", url.string(), aside->string());
    }
    bool changed = !existing;
    Value record = existing.value_or(Value());
    // The identifier of an existing record stays as it is.
    if (!existing) record.set(kDeviceUUIDKey, Value(deviceID));
    // The |= operator evaluates its right side even when `changed` is already true. Written with
    // ||, the first difference would keep the later fields from being set.
    changed |= setIfDifferent(record, kDeviceTypeKey, Value(deviceType));
    changed |= setIfDifferent(record, kDeviceDescriptionKey, Value(deviceDesc));
    changed |= setIfDifferent(record, kDeviceIdiomKey, Value(deviceUserInterface));
    changed |= setIfDifferent(record, kEncKeyKey, Value(encryptedKey));
    if (!changed) return false;
    // The time is set after the test for changes. Set earlier, it would make nearly every call
    // look like a change and rewrite the file.
    record.set(kLastUpdatedKey, Value(file_Representation::timeStamp()));
    file_structure::createParentDirIfNecessary(url);
    bool written = false;
    // The block captures `written` by reference and the value is returned on the next line, so
    // this counts on the result being delivered before writeDictToFile returns. It stays false if
    // no result comes.
    file_structure::writeDictToFile(url, record, coordinated, [&](bool ok) { written = ok; });
    return written;
}

std::optional<fs::path> iCloudSynchronisationManager::URLForKeyIniCloudForDeviceID(const std::string& deviceID) const {
    const std::string name = deviceID + "." + ContainerRelativePath::kKeyRecordExtension;
    // The name is checked with the same rule the import uses for folder entries, and before the
    // folder is asked for, since asking can create the folder. The identifier "ABC" gives
    // "ABC.plist" in the key folder.
    if (!ContainerRelativePath::deviceIDOfKeyRecordName(name)) return std::nullopt;
    auto folder = keyFolder_ ? keyFolder_() : std::nullopt;
    if (!folder) return std::nullopt;
    return *folder / name;
}

void iCloudSynchronisationManager::getEncryptedKeyObjectFromiCloudForDeviceID(const std::string& deviceID,
                                                                             RecordCompletion completion) {
    const auto url = URLForKeyIniCloudForDeviceID(deviceID);
    if (!url) {
        answerOnMain(completion, false, std::nullopt);
        return;
    }
    // The block captures the path and the completion but not the manager.
    fileAccessWorkingQueue_->addOperationWithBlock([url = *url, completion = std::move(completion)] {
        bool damaged = false;
        auto record = readRecord(url, true, &damaged);
        // A damaged record is only logged here and left where it is; moving it aside is left to
        // writeRecord.
        if (damaged) DDLogError("The key record {} cannot be read", url.string());
        const bool found = record.has_value();
        answerOnMain(completion, found, std::move(record));
    });
}

std::optional<Value> iCloudSynchronisationManager::keyInformationForDevice(const std::string& deviceID) const {
    const auto url = URLForKeyIniCloudForDeviceID(deviceID);
    if (!url) return std::nullopt;
    // Runs on the caller's thread without readRecord, because a missing and an unreadable file get
    // the same answer here.
    auto record = file_structure::readDictCoordinated(*url, false);
    if (!record || !record->dictionary()) return std::nullopt;
    return record;
}

// Only the last extension is removed: "ABC.plist" gives "ABC" and "a.b.plist" gives "a.b". The
// name is not checked here.
std::string iCloudSynchronisationManager::deviceIDForKeyURL(const fs::path& url) { return url.stem().string(); }

void iCloudSynchronisationManager::startSynchKeys() const {
    auto folder = keyFolder_ ? keyFolder_() : std::nullopt;
    if (!folder) return;
    const auto records = file_structure::coordinateContentOfDirectory(*folder);
    if (!records) return;
    // The entries are not filtered by name as in the import, so other files in the folder are
    // asked for too. The listing runs on the caller's thread.
    for (const auto& record : *records) file_information::downloadFileIfNotAvailable(record);
}

void iCloudSynchronisationManager::addOperationBlockInFileAccessQueue(std::function<void()> block) {
    if (block) fileAccessWorkingQueue_->addOperationWithBlock(std::move(block));
}

// Suspending holds back operations that have not started; running ones finish. Completions of the
// waiting work come only after the restart.
void iCloudSynchronisationManager::pauseOperationInFileAccessQueue() { fileAccessWorkingQueue_->setSuspended(true); }

void iCloudSynchronisationManager::restartOperationInFileAccessQueue() {
    fileAccessWorkingQueue_->setSuspended(false);
}

// ---- Key transfer of the older synchronisation ----

bool iCloudSynchronisationManager::coordinatedWrite(const fs::path& url, const std::function<bool()>& writer,
                                                    const std::string& context, bool* coordinated) {
    bool ok = false;
    platform::Error error;
    // The call returns after the writer has run, so the references to locals hold. Two results are
    // kept apart: `ran` says whether the coordination was granted, `ok` what the writer answered.
    // A writer that fails under a granted coordination returns false with `*coordinated` true; a
    // refused coordination returns false with `*coordinated` false.
    const bool ran = platform::NSFileCoordinator::coordinateWritingItemAtURL(
        url, [&](const fs::path&) { ok = writer(); }, &error);
    if (!ran) ErrorManagement::silentCriticalError(error, context);
    if (coordinated) *coordinated = ran;
    return ran && ok;
}

void iCloudSynchronisationManager::importKeyFromiCloudWithPassword(const std::string& password,
                                                                   const std::string& passwordType,
                                                                   RecordsCompletion completion) {
    // The folder is looked up on the caller's thread and its path captured, so the block does not
    // need the manager.
    auto folder = keyFolder_ ? keyFolder_() : std::nullopt;
    fileAccessWorkingQueue_->addOperationWithBlock([folder, password = secret(password), passwordType,
                                                    completion = std::move(completion)] {
        // Captures by reference because it is used only within this block; the inner block copies
        // the completion, as it outlives this one.
        auto answer = [&](bool found, std::vector<Value> records) {
            if (completion)
                Dispatch::dispatchAsyncMain([completion, found, records = std::move(records)] {
                    completion(found, records);
                });
        };
        // No container and a folder that cannot be listed are answered alike. An empty folder also
        // ends with found as false, through the empty list below.
        const auto entries = folder ? file_structure::coordinateContentOfDirectory(*folder) : std::nullopt;
        if (!entries) return answer(false, {});
        std::vector<Value> kept;
        for (const auto& entry : *entries) {
            if (!ContainerRelativePath::deviceIDOfKeyRecordName(entry.filename().string())) continue;
            bool damaged = false;
            auto record = readRecord(entry, true, &damaged);
            // Missing and damaged records are skipped without a report, so one bad file does not
            // stop the import of the others.
            if (!record) continue;
            // The opened key is wiped as soon as the check is done.
            if (iCloudKeyManagement::iCloudDataKeyFromInfoKey(*record, password->text, passwordType))
                kept.push_back(std::move(*record));
        }
        // Taken before the move: the order in which arguments are evaluated is not fixed, so
        // testing `kept` in the call itself could see it already emptied.
        const bool found = !kept.empty();
        answer(found, std::move(kept));
    });
}

// Works on the caller's thread, record by record; a failure is shown and the loop goes on, so some
// keys may be added while others are not.
void iCloudSynchronisationManager::importKeysFromKeyInfos(const std::vector<Value>& records,
                                                          const std::string& password,
                                                          const std::string& passwordType) const {
    const auto masterKey = services_.masterKeys ? services_.masterKeys->masterKey() : nullptr;
    for (const auto& record : records) {
        // The record is opened before the master key is looked at, so a wrong passcode is reported
        // as such even when no master key is available.
        auto dataKey = iCloudKeyManagement::iCloudDataKeyFromInfoKey(record, password, passwordType);
        if (!dataKey) {
            ErrorManagement::displayCriticalErrorMessage("password Is Not Good For key");
            continue;
        }
        const std::string device = record[kDeviceUUIDKey].stringOr();
        platform::Error error;
        // The tests for the master key and the key service come first, because the call
        // dereferences both. Without either, `added` is false and the error shown is the one no
        // call has filled in. The branch that reloads can use both pointers because `added`
        // implies them.
        const bool added = masterKey && services_.dataKeys &&
                           services_.dataKeys->addDataKeyForDeviceAtFileWithMasterKeyError(
                               *dataKey, device, services_.appKeyFile, masterKey->span(), &error);
        if (added)
            services_.dataKeys->loadDataKeyAtPath(services_.appKeyFile, masterKey->span());
        else
            ErrorManagement::displayCriticalError(error, "iCloudAuthentication");
    }
}

std::shared_ptr<platform::UIImage> iCloudSynchronisationManager::imageForKeyInfo(const Value& record) {
    return imageForDevice(record[kDeviceIdiomKey].stringOr());
}

std::shared_ptr<platform::UIImage> iCloudSynchronisationManager::imageForDevice(const std::string& idiom) {
    const auto name = imageNameForDevice(idiom);
    // An unknown idiom gives a null image, which the caller has to expect.
    return name ? platform::UIImage::imageNamed(*name) : nullptr;
}

std::optional<std::string> iCloudSynchronisationManager::imageNameForDevice(const std::string& idiom) {
    // The match is exact and case-sensitive: "iPad" gives "IconSectionCategory_iPad-dark.png",
    // "ipad" gives nothing. The file name is built from the list entry, so arbitrary record text
    // does not become an image name.
    for (const char* known : {"iPad", "iPhone", "Mac", "Android"})
        if (idiom == known) return std::string("IconSectionCategory_") + known + "-dark.png";
    return std::nullopt;
}

void iCloudSynchronisationManager::changeDataKeyEncryptionForDeviceID(const std::string& deviceID,
                                                                      const std::string& oldMasterKey,
                                                                      const std::string& newMasterKey,
                                                                      ResultCompletion completion) {
    const auto url = URLForKeyIniCloudForDeviceID(deviceID);
    fileAccessWorkingQueue_->addOperationWithBlock([this, url, oldKey = secret(oldMasterKey),
                                                    newKey = secret(newMasterKey), completion = std::move(completion)] {
        bool coordinated = false;
        // Dereferences `url`, so it may run only after the `url &&` test below.
        const auto reencrypt = [&] { return changeDataKeyEncryptionAtURL(*url, oldKey->text, newKey->text); };
        const bool ok = url && coordinatedWrite(*url, reencrypt, "changeDataKeyEncryptionForDeviceID", &coordinated);
        // There are three outcomes: without a path the answer is NO, after a granted coordination
        // it is the writer's result, and after a refused one there is no answer. A caller must not
        // wait for the completion without a limit.
        if (!url || coordinated) answerResultOnMain(completion, ok);
    });
}

// Each step that can fail before the write returns early, so the stored record stays as it was
// unless a new encrypted key is ready.
bool iCloudSynchronisationManager::changeDataKeyEncryptionAtURL(const fs::path& url, const std::string& oldMasterKey,
                                                                const std::string& newMasterKey) const {
    if (!services_.crypto) return false;
    // Called under the caller's coordinated write.
    bool damaged = false;
    auto record = readRecord(url, false, &damaged);
    // Points at data held by the record, so it is used up before "enc_key" is replaced below. A
    // missing record and a field without data both end here.
    const platform::Bytes* sealed = record ? (*record)[kEncKeyKey].data() : nullptr;
    if (!sealed) return false;
    auto key = services_.crypto->decryptDataToString(*sealed, oldMasterKey);
    // An empty text counts as a key that did not open; otherwise it would be encrypted and stored
    // over the existing one.
    if (!key || key->empty()) return false;
    auto resealed = services_.crypto->encryptStringToData(*key, newMasterKey);
    // Wiped before the result is tested, so the plain key is gone on the failure path as well.
    wipeText(*key);
    if (!resealed) return false;
    // Only "enc_key" is replaced; "lastUpdated" and the device fields keep their values.
    record->set(kEncKeyKey, Value(std::move(*resealed)));
    return file_structure::writeDictToFile(url, *record);
}

void iCloudSynchronisationManager::synchAllKeys(const std::map<std::string, SecureBytes>& keys,
                                                const std::string& masteriCloudKey, ResultCompletion completion) {
    std::vector<std::pair<std::optional<fs::path>, std::pair<std::string, SecureBytes>>> work;
    // Each key is copied through its span, so the queued work does not depend on the caller's map.
    // A device without a valid path stays in the list and later counts as a failure.
    for (const auto& [device, key] : keys)
        work.push_back({URLForKeyIniCloudForDeviceID(device), {device, SecureBytes(key.span())}});
    // Held by a shared pointer so that copies of the block share one set of keys instead of each
    // carrying its own.
    auto shared = std::make_shared<decltype(work)>(std::move(work));
    fileAccessWorkingQueue_->addOperationWithBlock(
        [this, shared, masterKey = secret(masteriCloudKey), completion = std::move(completion)] {
            bool allWritten = true;
            for (const auto& [url, entry] : *shared) {
                const auto write = [&] {
                    // Passes false because coordinatedWrite already holds the file for both the
                    // read and the write; coordinating again inside it could block on itself.
                    return writeDataKeyRecord(*url, entry.second, entry.first, masterKey->text, false);
                };
                // `allWritten` stands last so that a failure does not stop the loop. With three
                // devices where the second fails, the third is still written and the answer is NO;
                // with `allWritten` first, the third would be skipped. An empty map answers YES.
                allWritten = url && coordinatedWrite(*url, write, "pushIniCLoudContextKey") && allWritten;
            }
            // Releases the key copies as soon as the writing is done, not when the last copy of
            // the block goes away.
            shared->clear();
            answerResultOnMain(completion, allWritten);
        });
}

void iCloudSynchronisationManager::pushIniCLoudContextDataKey(const SecureBytes& dataKey, const std::string& deviceID,
                                                              const std::string& masteriCloudKey,
                                                              ResultCompletion completion) {
    const auto url = URLForKeyIniCloudForDeviceID(deviceID);
    // A copy of its own, since the caller's key may be gone by the time the queue reaches the
    // work.
    auto key = std::make_shared<SecureBytes>(dataKey.span());
    fileAccessWorkingQueue_->addOperationWithBlock(
        [this, url, key, deviceID, masterKey = secret(masteriCloudKey), completion = std::move(completion)] {
            const bool ok =
                url && pushInAtURLDataKeyForDeviceIDWithIcloudMasterKey(*url, *key, deviceID, masterKey->text);
            answerResultOnMain(completion, ok);
        });
}

bool iCloudSynchronisationManager::pushInAtURLDataKeyForDeviceIDWithIcloudMasterKey(
    const fs::path& url, const SecureBytes& dataKey, const std::string& deviceID,
    const std::string& masteriCloudKey) const {
    return writeDataKeyRecord(url, dataKey, deviceID, masteriCloudKey, true);
}

bool iCloudSynchronisationManager::writeDataKeyRecord(const fs::path& url, const SecureBytes& dataKey,
                                                      const std::string& deviceID,
                                                      const std::string& masteriCloudKey, bool coordinated) const {
    // This copy starts as the plain key and is encrypted in place. If the encryption fails it may
    // still hold key bytes, so it is wiped before returning.
    platform::Bytes sealed(dataKey.span().begin(), dataKey.span().end());
    if (!Crypto::DEPRECATED_encryptWithKey(sealed, masteriCloudKey)) {
        Encryption::wipeMemory(sealed);
        return false;
    }
    return writeRecord(url, sealed, deviceID, services_.deviceType, services_.deviceDesc,
                       services_.deviceUserInterface, coordinated);
}

void iCloudSynchronisationManager::DEPRECATED_pushIniCLoudContextKey(const std::string& key,
                                                                     const std::string& deviceID,
                                                                     const std::string& masteriCloudKey,
                                                                     ResultCompletion completion) {
    const auto url = URLForKeyIniCloudForDeviceID(deviceID);
    fileAccessWorkingQueue_->addOperationWithBlock([this, url, keyText = secret(key), deviceID,
                                                    masterKey = secret(masteriCloudKey),
                                                    completion = std::move(completion)] {
        // An invalid identifier or a missing container is found before queueing but still answered
        // from here, so the completion gets its NO on the usual way.
        const bool ok = url && DEPRECATED_pushInAtURL(*url, keyText->text, deviceID, masterKey->text);
        answerResultOnMain(completion, ok);
    });
}

bool iCloudSynchronisationManager::DEPRECATED_pushInAtURL(const fs::path& url, const std::string& key,
                                                          const std::string& deviceID,
                                                          const std::string& masteriCloudKey) const {
    // The text form needs the cipher service, which the byte form in writeDataKeyRecord does not
    // use. It encrypts with encryptStringToData, the counterpart of the decryptDataToString call
    // in changeDataKeyEncryptionAtURL.
    if (!services_.crypto) return false;
    auto sealed = services_.crypto->encryptStringToData(key, masteriCloudKey);
    if (!sealed) return false;
    return pushInAtURL(url, *sealed, deviceID, services_.deviceType, services_.deviceDesc,
                       services_.deviceUserInterface);
}

}  // namespace kestrin
