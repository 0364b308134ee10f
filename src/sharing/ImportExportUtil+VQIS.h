#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "crypto/SecureBytes.h"
#include "platform/foundation/Bytes.h"

namespace kestrin {

class ContextObject;
class ItemInterationController;
class SingleFlight;

namespace VQIS {

// The sharing package: chosen items re-encrypted from their devices' data keys
// to a key of the share's own (the share data key, a new UUID text), zipped
// with the archive password. The share data key travels in "key.plist",
// encrypted with the share key that both sides derive from the access key and
// the share's salt. Files are re-encrypted chunk by chunk, never whole in
// memory.
//
// Both operations start on the main thread, do their file and crypto work on a
// global queue of default priority and deliver progress and completion on the
// main thread. They take the archive folder lock (shared with backups and
// restores) for their whole run: a start while another run holds it fails at
// once.
class ImportExportUtil {
public:
    using Cancel = std::function<bool()>;
    using Progress = std::function<void(double)>;
    using PathCompletion = std::function<void(bool, std::optional<std::filesystem::path>)>;
    // Success carries the identifier of the category this read made in the
    // import store, so that only it is moved into the vault; a failure carries
    // the refusal of a package with a file over the bound of its kind, for the
    // caller to show.
    using RestoreCompletion = std::function<void(bool, std::optional<std::string>)>;

    // What the package operations use of the vault; the app wires the live
    // ones (SharingPackageServices), tests their own.
    struct Services {
        // The unlocked data key of a device, or nothing.
        std::function<std::optional<SecureBytes>(const std::string& deviceID)> dataKeyForDevice;
        std::function<std::string()> thisDeviceID;
        // Whether an item of the identifier exists in a store of the vault or
        // in the import store (main thread).
        std::function<bool(const std::string& itemID)> isItemIdentifierTaken;
        // Opens the import store (main thread); null when it cannot be opened.
        std::function<std::shared_ptr<ContextObject>()> openImportStore;
        // Shows a critical error (main thread).
        std::function<void(const std::string&)> displayCriticalError;
        // The writer's own staging folder, emptied by every build.
        std::filesystem::path stagingFolder;
        // The folder the reader unpacks into: it is emptied by every read, so
        // it must not hold the import store.
        std::filesystem::path restoreFolder;
        // Where the reader keeps the package bytes it was handed.
        std::filesystem::path scratchFile;
        SingleFlight* folderLock = nullptr;
    };

    // Entry and file names of a package.
    static constexpr const char* kKeyEntry = "key.plist";
    static constexpr const char* kKeyValue = "key";
    static constexpr const char* kUserDataEntry = "RootUserDocument";
    static constexpr const char* kItemInfoFile = "item-info.plist";
    static constexpr const char* kIconFile = "icon";
    static constexpr const char* kFileFile = "file";
    static constexpr const char* kFile2File = "file2";
    static constexpr const char* kPackageExtension = "vqis";
    static constexpr const char* kMissingKeysMessage = "Sharing keys cannot be empty";
    static constexpr const char* kNewCategoryName = "New Category";
    // Rounds of the share key derivation.
    static constexpr int kShareKeyRounds = 10000;

    explicit ImportExportUtil(Services services);

    // Builds the package of the items in the staging folder. Completion once:
    // (YES, package path); (NO, none) when a shared item's device key or the
    // share data key is missing (after the critical error "Sharing keys cannot
    // be empty"), an item folder cannot be staged or re-encrypted, or another
    // archive run holds the lock; (NO, package path, where nothing is left)
    // when the archive cannot be written. On failure the staging folder is
    // emptied. `cancel` is not asked. The user default "lastBackupName" is not
    // touched.
    void prepareSharingForItems(const std::vector<std::shared_ptr<ItemInterationController>>& items,
                                const std::string& salt, const std::string& userPassword, const Cancel& cancel,
                                const Progress& progress, const PathCompletion& completion) const;

    // Reads a package into the import store under a new category "New
    // Category", its items re-encrypted to this device's data key. NO for a
    // package that does not unpack, does not have the package layout, whose
    // "key" the access key does not open, or whose item information is
    // malformed; nothing is then inserted and the unpacked files are removed.
    // A package with a file over the bound of its kind is refused before any
    // of its files is read: (NO, the refusal naming the file).
    // An item whose identifier is taken gets a new one. `cancel` is not asked.
    void restoreSharingFromData(const platform::Bytes& data, const std::string& salt,
                                const std::string& userPassword, const Cancel& cancel, const Progress& progress,
                                const RestoreCompletion& completion) const;
    // The same for a package already in a file (read, never changed).
    void restoreSharingFromFile(const std::filesystem::path& package, const std::string& salt,
                                const std::string& userPassword, const Cancel& cancel, const Progress& progress,
                                const RestoreCompletion& completion) const;

    // The share key: PBKDF2-HMAC-SHA1 of the access key salted with the salt
    // text, 10000 rounds, 32 bytes.
    static SecureBytes sharingEncryptionKeyWithSaltWithPassword(const std::string& salt, const std::string& password);
    // Rewrites the property list with its encrypted values (the data values at
    // the top level and in the dictionaries of top-level arrays) re-encrypted;
    // a value that gives nothing (empty) is dropped. NO, with the file left as
    // it was, when it is no dictionary, a value does not decrypt or the write
    // fails.
    static bool reencryptPlistFile(const std::filesystem::path& url, std::optional<std::span<const uint8_t>> oldKey,
                                   std::span<const uint8_t> newKey);
    // Re-encrypts every item folder below the tree (hidden entries skipped):
    // ".plist" files by their values, other files whole (empty files are left
    // as they are). Progress k / (2n + 2) after each folder, on the main
    // thread. NO at the first file that fails.
    static bool reencryptAllItemsInPath(const std::filesystem::path& tree,
                                        std::optional<std::span<const uint8_t>> oldKey,
                                        std::span<const uint8_t> newKey, const Progress& progress);
    // The package's file name: "yyyy-MM-dd HH-mm-ss_(N_items).vqis" in local time.
    static std::string packageNameForItemCount(int64_t count);
    // The folder the reader unpacks into.
    std::filesystem::path sharingDirRestore() const { return services_.restoreFolder; }

private:
    // The read, from the package file; handed bytes are written to it first.
    void restore(const std::shared_ptr<const platform::Bytes>& data, const std::filesystem::path& package,
                 const std::string& salt, const std::string& userPassword, const Progress& progress,
                 const RestoreCompletion& completion) const;

    Services services_;
};

}  // namespace VQIS
}  // namespace kestrin
