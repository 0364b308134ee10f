#include "sync/icloud-dropbox/iCloudSynchronisationManager.h"

#include "common/NSObject+Dispatch.h"
#include "platform/foundation/NSFileManager.h"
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

void answerOnMain(const iCloudSynchronisationManager::RecordCompletion& completion, bool found,
                  std::optional<Value> record) {
    if (!completion) return;
    Dispatch::dispatchAsyncMain([completion, found, record = std::move(record)] { completion(found, record); });
}

// A record read with coordination: the dictionary, or nothing for a missing
// file; a file that exists but holds no dictionary is `damaged`.
std::optional<Value> readRecord(const fs::path& url, bool* damaged) {
    *damaged = false;
    if (!file_information::fileExist(url)) return std::nullopt;
    auto record = file_structure::coordonateReadDict(url);
    if (!record || !record->dictionary()) {
        *damaged = true;
        return std::nullopt;
    }
    return record;
}

// Sets the key when its value differs; answers whether it did.
bool setIfDifferent(Value& record, const char* key, const Value& value) {
    if (record.contains(key) && record[key] == value) return false;
    record.set(key, value);
    return true;
}

}  // namespace

iCloudSynchronisationManager::iCloudSynchronisationManager(KeyFolder keyFolder)
    : keyFolder_(std::move(keyFolder)), fileAccessWorkingQueue_(std::make_shared<platform::NSOperationQueue>()) {
    fileAccessWorkingQueue_->setName(kQueueName);
    fileAccessWorkingQueue_->setMaxConcurrentOperationCount(kMaxConcurrentOperations);
}

iCloudSynchronisationManager::~iCloudSynchronisationManager() = default;

bool iCloudSynchronisationManager::pushInAtURL(const fs::path& url, const platform::Bytes& encryptedKey,
                                               const std::string& deviceID, const std::string& deviceType,
                                               const std::string& deviceDesc,
                                               const std::string& deviceUserInterface) {
    if (deviceID.empty()) return false;
    bool damaged = false;
    auto existing = readRecord(url, &damaged);
    if (damaged) {
        platform::Error error;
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
    changed |= setIfDifferent(record, kDeviceTypeKey, Value(deviceType));
    changed |= setIfDifferent(record, kDeviceDescriptionKey, Value(deviceDesc));
    changed |= setIfDifferent(record, kDeviceIdiomKey, Value(deviceUserInterface));
    changed |= setIfDifferent(record, kEncKeyKey, Value(encryptedKey));
    if (!changed) return false;
    record.set(kLastUpdatedKey, Value(file_Representation::timeStamp()));
    file_structure::createParentDirIfNecessary(url);
    bool written = false;
    file_structure::coordonateWriteDict(url, record, [&](bool ok) { written = ok; });
    return written;
}

std::optional<fs::path> iCloudSynchronisationManager::URLForKeyIniCloudForDeviceID(const std::string& deviceID) const {
    const std::string name = deviceID + "." + ContainerRelativePath::kKeyRecordExtension;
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
    fileAccessWorkingQueue_->addOperationWithBlock([url = *url, completion = std::move(completion)] {
        bool damaged = false;
        auto record = readRecord(url, &damaged);
        if (damaged) DDLogError("The key record {} cannot be read", url.string());
        const bool found = record.has_value();
        answerOnMain(completion, found, std::move(record));
    });
}

std::optional<Value> iCloudSynchronisationManager::keyInformationForDevice(const std::string& deviceID) const {
    const auto url = URLForKeyIniCloudForDeviceID(deviceID);
    if (!url) return std::nullopt;
    auto record = file_structure::readDictCoordinated(*url, false);
    if (!record || !record->dictionary()) return std::nullopt;
    return record;
}

std::string iCloudSynchronisationManager::deviceIDForKeyURL(const fs::path& url) { return url.stem().string(); }

void iCloudSynchronisationManager::startSynchKeys() const {
    auto folder = keyFolder_ ? keyFolder_() : std::nullopt;
    if (!folder) return;
    const auto records = file_structure::coordinateContentOfDirectory(*folder);
    if (!records) return;
    for (const auto& record : *records) file_information::downloadFileIfNotAvailable(record);
}

void iCloudSynchronisationManager::addOperationBlockInFileAccessQueue(std::function<void()> block) {
    if (block) fileAccessWorkingQueue_->addOperationWithBlock(std::move(block));
}

void iCloudSynchronisationManager::pauseOperationInFileAccessQueue() { fileAccessWorkingQueue_->setSuspended(true); }

void iCloudSynchronisationManager::restartOperationInFileAccessQueue() {
    fileAccessWorkingQueue_->setSuspended(false);
}

}  // namespace kestrin
