#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "crypto/SecureBytes.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "platform/foundation/Singleton.h"
#include "platform/foundation/Value.h"

namespace kestrin {

// The file "data" of the app-group container, which the action extension
// reads to unlock with the app's passcode and to list the saved web logins.
// Its root is a dictionary of exactly two entries: "keys" (the main key file's
// content as stored: device identifier -> that device's data key encrypted
// with the master key) and "items" (item identifier -> web-login record, its
// values still encrypted). The app writes it (export); the extension checks a
// passcode against it, which opens the data keys into the shared instance.
// The file is owner-only (0600) in an owner-only folder (0700).
class ExtensionSharedGroupManager {
public:
    static constexpr const char* kDataFileName = "data";
    static constexpr const char* kKeysEntry = "keys";
    static constexpr const char* kItemsEntry = "items";
    // Device identifier -> that device's data key in clear.
    using KeyMap = std::map<std::string, SecureBytes>;

    ExtensionSharedGroupManager() = default;
    ExtensionSharedGroupManager(const ExtensionSharedGroupManager&) = delete;
    ExtensionSharedGroupManager& operator=(const ExtensionSharedGroupManager&) = delete;

    // The single instance, made on first use (thread-safe); on creation its
    // allItems is read from the file (nullopt without a readable file).
    static std::shared_ptr<ExtensionSharedGroupManager> sharedInstance();
    // Drops the shared instance and the keys it held (wiped); tests only.
    static void resetSharedInstance();

    // "data" at the root of the app-group container (the folder is made 0700).
    static std::filesystem::path dataURLInSharedContext();

    // Writes the file from the exportable web logins and the main key file,
    // atomically (the extension never reads a half-written file), mode 0600.
    // No web login: the file is removed (a missing file is fine). An
    // unreadable key file: nothing is written and an existing file stays.
    // Not written again when nothing it is made of changed since the last
    // write (ExtensionSharedFileStamp).
    // Main queue (reads the stores). Answers NO with the error when the write
    // or the removal failed; YES otherwise (also when nothing had to be done).
    static bool exportAllItemsDictionaryForExtension(platform::Error* error = nullptr);

    // The passcode check of the extension: derives the master key from the
    // passcode and the shared passcode type, then opens every key of the
    // file's "keys" the way the key file is read. YES only when the file has
    // at least one key and every key opens: then the shared instance holds the
    // clear keys and the file's items, and "extensionAuthenticated" is posted.
    // NO for a missing, unreadable or oversized file, an empty or missing
    // "keys", an empty passcode or any key that does not open; the shared
    // instance is then left as it was. Any thread; the notification is posted
    // on the calling thread.
    static bool loadDataKeysFromSharedContextWithPassword(const std::optional<std::string>& password);
    // The same check under the name the extension's unlock screen calls.
    static bool isPasswordGood(const std::optional<std::string>& password);

    // The clear key of the device, when the last successful check opened one.
    std::optional<SecureBytes> dataKeyForDevice(const std::string& deviceID) const;
    // The number of keys opened by the last successful check (0 before).
    std::size_t availableKeyCount() const;
    // The file's "items" as last read; nullopt before any read.
    std::optional<platform::Value> allItems() const;

    // The largest "data" file read (the file comes from another process).
    static constexpr std::uintmax_t kMaximumDataFileSize = 256u * 1024u * 1024u;

private:
    static bool writeDataFile(const std::filesystem::path& path, platform::Error* error);
    static platform::Singleton<ExtensionSharedGroupManager>& slot();
    void install(std::shared_ptr<const KeyMap> keys, platform::Value items);
    void setAllItems(std::optional<platform::Value> items);

    mutable platform::Mutex mutex_;
    std::shared_ptr<const KeyMap> availableKeys_ KESTRIN_GUARDED_BY(mutex_);
    std::optional<platform::Value> allItems_ KESTRIN_GUARDED_BY(mutex_);
};

}  // namespace kestrin
