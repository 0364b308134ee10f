#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "crypto/SecureBytes.h"
#include "platform/dispatch/NSOperationQueue.h"
#include "platform/foundation/Bytes.h"
#include "platform/foundation/Value.h"

namespace platform {
class UIImage;
}

namespace kestrin {

class CryptoHelper;
class DataKeyFactory;
class MasterKeyManagement;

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
    // (at least one record kept, the records kept); called on the main queue.
    using RecordsCompletion = std::function<void(bool found, std::vector<platform::Value> records)>;
    using ResultCompletion = std::function<void(bool ok)>;

    // What the key operations use: the cipher and key services, the vault's
    // key file, and this device's type, description and idiom for the
    // records it writes for itself.
    struct KeyServices {
        std::shared_ptr<CryptoHelper> crypto;
        std::shared_ptr<DataKeyFactory> dataKeys;
        std::shared_ptr<MasterKeyManagement> masterKeys;
        std::filesystem::path appKeyFile;
        std::string deviceType;
        std::string deviceDesc;
        std::string deviceUserInterface;
    };

    // Without key services the key import, re-encryption and bulk writers
    // report failure.
    explicit iCloudSynchronisationManager(KeyFolder keyFolder, KeyServices services = {});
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

    // ---- Key transfer of the older synchronisation ----
    // Reads every record on the queue and keeps those whose data key the
    // passcode opens; (NO, none) when the key folder cannot be listed.
    void importKeyFromiCloudWithPassword(const std::string& password, const std::string& passwordType,
                                         RecordsCompletion completion);
    // Adds each record's data key, opened with the passcode, to the vault's
    // key file under the current master key and reloads that file. A record
    // the passcode does not open shows "password Is Not Good For key"; a
    // failed key file update shows the critical error ("iCloudAuthentication").
    void importKeysFromKeyInfos(const std::vector<platform::Value>& records, const std::string& password,
                                const std::string& passwordType) const;
    // The device picture of a record's idiom ("device_userInterfaceIdiom").
    static std::shared_ptr<platform::UIImage> imageForKeyInfo(const platform::Value& record);
    // "iPad", "iPhone", "Mac" and "Android" have a picture; any other none.
    static std::shared_ptr<platform::UIImage> imageForDevice(const std::string& idiom);
    static std::optional<std::string> imageNameForDevice(const std::string& idiom);
    // Re-encrypts a device's "enc_key" from one legacy master key to
    // another under a coordinated write on the queue; the block gets the
    // result on the main queue. A coordination failure is reported silently
    // ("changeDataKeyEncryptionForDeviceID") and the block is not called.
    void changeDataKeyEncryptionForDeviceID(const std::string& deviceID, const std::string& oldMasterKey,
                                            const std::string& newMasterKey, ResultCompletion completion);
    // The same on a record file: NO, and nothing written, when the old key
    // does not open its key.
    bool changeDataKeyEncryptionAtURL(const std::filesystem::path& url, const std::string& oldMasterKey,
                                      const std::string& newMasterKey) const;
    // Writes a record for each device and data key (legacy cipher under the
    // master key) on the queue; YES on the main queue when no write failed.
    // A coordination failure is reported silently ("pushIniCLoudContextKey").
    void synchAllKeys(const std::map<std::string, SecureBytes>& keys, const std::string& masteriCloudKey,
                      ResultCompletion completion);
    // One device's record written on the queue; the result on the main queue.
    void pushIniCLoudContextDataKey(const SecureBytes& dataKey, const std::string& deviceID,
                                    const std::string& masteriCloudKey, ResultCompletion completion);
    // The data key encrypted with the legacy cipher under the master key,
    // written with this device's type, description and idiom.
    bool pushInAtURLDataKeyForDeviceIDWithIcloudMasterKey(const std::filesystem::path& url,
                                                           const SecureBytes& dataKey, const std::string& deviceID,
                                                           const std::string& masteriCloudKey) const;
    // The older forms: a key given as text, encrypted as text.
    void DEPRECATED_pushIniCLoudContextKey(const std::string& key, const std::string& deviceID,
                                           const std::string& masteriCloudKey, ResultCompletion completion);
    bool DEPRECATED_pushInAtURL(const std::filesystem::path& url, const std::string& key,
                                const std::string& deviceID, const std::string& masteriCloudKey) const;

    // The queue and its control.
    void addOperationBlockInFileAccessQueue(std::function<void()> block);
    void pauseOperationInFileAccessQueue();
    void restartOperationInFileAccessQueue();
    platform::NSOperationQueue& workingFileQueue() { return *fileAccessWorkingQueue_; }

private:
    // The record writer; `coordinated` NO when the caller holds the coordination.
    static bool writeRecord(const std::filesystem::path& url, const platform::Bytes& encryptedKey,
                            const std::string& deviceID, const std::string& deviceType,
                            const std::string& deviceDesc, const std::string& deviceUserInterface, bool coordinated);
    bool writeDataKeyRecord(const std::filesystem::path& url, const SecureBytes& dataKey, const std::string& deviceID,
                            const std::string& masteriCloudKey, bool coordinated) const;
    // Runs the writer under a coordinated write of the URL; a coordination
    // failure is reported silently with the context.
    static bool coordinatedWrite(const std::filesystem::path& url, const std::function<bool()>& writer,
                                 const std::string& context, bool* coordinated = nullptr);

    KeyFolder keyFolder_;
    KeyServices services_;
    std::shared_ptr<platform::NSOperationQueue> fileAccessWorkingQueue_;
};

}  // namespace kestrin
