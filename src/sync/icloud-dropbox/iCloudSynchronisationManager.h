#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/dispatch/NSOperationQueue.h"
#include "platform/foundation/Bytes.h"
#include "platform/foundation/Value.h"

namespace kestrin {

// The older cloud document synchronisation's device key records: one
// property list per device, "<device>.plist" in the container's
// "iCloudKeys" folder ("device_UUID", "device_type", "device_description",
// "device_userInterfaceIdiom", "enc_key" still encrypted, "lastUpdated" in
// whole seconds). The upgrade of an older store writes its records through
// it; the key detail reads them. Reads run on the operation queue
// "iCloudFileAccess" (at most 100 at once) and answer on the main queue; all
// file access is coordinated.
class iCloudSynchronisationManager {
public:
    static constexpr const char* kQueueName = "iCloudFileAccess";
    static constexpr int kMaxConcurrentOperations = 100;
    static constexpr const char* kDeviceUUIDKey = "device_UUID";
    static constexpr const char* kDeviceTypeKey = "device_type";
    static constexpr const char* kDeviceDescriptionKey = "device_description";
    static constexpr const char* kDeviceIdiomKey = "device_userInterfaceIdiom";
    static constexpr const char* kEncKeyKey = "enc_key";
    static constexpr const char* kLastUpdatedKey = "lastUpdated";

    // The container's "iCloudKeys" folder (created when asked for); nothing
    // when no container is known.
    using KeyFolder = std::function<std::optional<std::filesystem::path>()>;
    // (record found, record or nothing); called on the main queue.
    using RecordCompletion = std::function<void(bool found, std::optional<platform::Value> record)>;

    explicit iCloudSynchronisationManager(KeyFolder keyFolder);
    ~iCloudSynchronisationManager();
    iCloudSynchronisationManager(const iCloudSynchronisationManager&) = delete;
    iCloudSynchronisationManager& operator=(const iCloudSynchronisationManager&) = delete;

    // Writes a device's record at `url` on the caller's thread: a new record
    // holds the identifier; "device_type", "device_description",
    // "device_userInterfaceIdiom" and "enc_key" are set where they differ,
    // and then "lastUpdated" (now, whole seconds). YES when it wrote; NO for
    // an empty identifier, for unchanged values (the file is not touched) or
    // a failed write. A record that cannot be read is kept aside
    // ("<name>.damaged") and reported before a new one is written.
    static bool pushInAtURL(const std::filesystem::path& url, const platform::Bytes& encryptedKey,
                            const std::string& deviceID, const std::string& deviceType,
                            const std::string& deviceDesc, const std::string& deviceUserInterface);

    // The record file of a device: "<device>.plist" in the key folder;
    // nothing without a container or for an identifier that is no safe name.
    std::optional<std::filesystem::path> URLForKeyIniCloudForDeviceID(const std::string& deviceID) const;
    // Reads a device's record on the queue; the block gets (NO, nothing)
    // without a container, without a record or for an unreadable one.
    void getEncryptedKeyObjectFromiCloudForDeviceID(const std::string& deviceID, RecordCompletion completion);
    // A device's record read at once, uncoordinated; nothing when missing.
    std::optional<platform::Value> keyInformationForDevice(const std::string& deviceID) const;
    // The device identifier of a record file: its name without extension.
    static std::string deviceIDForKeyURL(const std::filesystem::path& url);
    // Asks for the download of every record of the key folder not local yet.
    void startSynchKeys() const;

    // The queue and its control.
    void addOperationBlockInFileAccessQueue(std::function<void()> block);
    void pauseOperationInFileAccessQueue();
    void restartOperationInFileAccessQueue();
    platform::NSOperationQueue& workingFileQueue() { return *fileAccessWorkingQueue_; }

private:
    KeyFolder keyFolder_;
    std::shared_ptr<platform::NSOperationQueue> fileAccessWorkingQueue_;
};

}  // namespace kestrin
