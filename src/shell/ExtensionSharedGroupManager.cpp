#include "shell/ExtensionSharedGroupManager.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <thread>

#include "common/ExtensionSharedNames.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/KeyFile.h"
#include "crypto/MasterKeyManagement.h"
#include "items/ExtensionItems.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Singleton.h"
#include "platform/log/DDLog.h"
#include "shell/ExtensionSharedFileStamp.h"
#include "shell/ExtensionSharedFileText.h"
#include "shell/ExtensionSharedFileTextFeeder.h"
#include "shell/ExtensionSharedPreferencesManager.h"
#include "shell/ShellSingletons.h"
#include "store/EncFileManagement.h"
#include "store/OutsideFileBound.h"

namespace kestrin {

namespace {

// The temporary file of the shared file being written: closed when it goes,
// and removed unless it was put in place.
struct TemporaryFile {
    TemporaryFile(int descriptor, std::filesystem::path name) : fd(descriptor), path(std::move(name)) {}
    ~TemporaryFile() {
        if (fd < 0) return;
        ::close(fd);
        if (!placed) ::unlink(path.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const int fd;
    const std::filesystem::path path;
    bool placed = false;
};

// The container holds what the extension may read: nobody else may list it.
std::filesystem::path ownerOnlyContainer() {
    std::filesystem::path folder = platform::DeviceFolder::appGroupContainer(EncFileManagement::kAppGroupIdentifier);
    std::error_code ignored;
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                 ignored);
    return folder;
}

// The file's root dictionary; nullopt when it is missing, too large, or not a
// dictionary. The file comes from another process: its size is checked
// before anything is read.
std::optional<platform::Value::Dictionary> readDataFile() {
    std::filesystem::path path = ExtensionSharedGroupManager::dataURLInSharedContext();
    platform::Error error;
    // Measured and read through one descriptor: a file that grows meanwhile
    // is read no further than the bound either.
    std::optional<platform::Bytes> bytes =
        OutsideFileBound::readData(path, &error, ExtensionSharedGroupManager::kMaximumDataFileSize);
    if (!bytes) {
        if (OutsideFileBound::isRefusal(error)) DDLogError("The extension's shared file: {}", error.localizedDescription());
        return std::nullopt;
    }
    std::optional<platform::Value> root = platform::PropertyList::read(*bytes);
    if (!root || !root->dictionary()) return std::nullopt;
    return *root->dictionary();
}

std::optional<platform::Value> itemsOf(const platform::Value::Dictionary& root) {
    auto found = root.find(ExtensionSharedGroupManager::kItemsEntry);
    if (found == root.end() || !found->second.dictionary()) return std::nullopt;
    return found->second;
}

}  // namespace

platform::Singleton<ExtensionSharedGroupManager>& ExtensionSharedGroupManager::slot() {
    // Made once even when threads race; the saved logins are read on creation.
    static platform::Singleton<ExtensionSharedGroupManager> shared(&ShellSingletons::group(), [] {
        auto manager = std::make_shared<ExtensionSharedGroupManager>();
        if (std::optional<platform::Value::Dictionary> root = readDataFile()) manager->setAllItems(itemsOf(*root));
        return manager;
    });
    return shared;
}

std::shared_ptr<ExtensionSharedGroupManager> ExtensionSharedGroupManager::sharedInstance() { return slot().get(); }

void ExtensionSharedGroupManager::resetSharedInstance() { slot().reset(); }

std::filesystem::path ExtensionSharedGroupManager::dataURLInSharedContext() {
    return ownerOnlyContainer() / kDataFileName;
}

bool ExtensionSharedGroupManager::exportAllItemsDictionaryForExtension(platform::Error* error) {
    // Nothing the file is made of changed since it was written: it already
    // holds what a new export would write.
    std::filesystem::path path = dataURLInSharedContext();
    std::optional<std::string> before = ExtensionSharedFileStamp::current(path);
    if (before && before == ExtensionSharedFileStamp::recorded()) return true;
    if (!writeDataFile(path, error)) return false;
    ExtensionSharedFileStamp::record(ExtensionSharedFileStamp::current(path));
    return true;
}

bool ExtensionSharedGroupManager::writeDataFile(const std::filesystem::path& path, platform::Error* error) {
    // The key file is read first: without it no login would qualify, and the
    // file the extension has must not be taken away for a damaged key file.
    std::optional<platform::Value::Dictionary> keys = KeyFile::readDictionary(DataKeyFactory::mainKeyFilePath());
    if (!keys) {
        DDLogError("The key file could not be read: the extension's shared file is left as it was");
        return true;
    }
    // The logins qualify by the same key file the extension gets; each
    // record is written into the file's text as it is read, and the text into
    // a temporary file beside the shared one as it grows. The text is sized
    // after the file written last time, which the new one is close to.
    std::error_code noFile;
    const std::uintmax_t last = std::filesystem::file_size(path, noFile);
    std::filesystem::path temporary;
    TemporaryFile file(platform::NSFileManager::createTemporaryFileFor(path, temporary, error), temporary);
    if (file.fd < 0) return false;
    ExtensionSharedFileText text(*keys,
                                 noFile ? 0 : static_cast<size_t>(std::min<std::uintmax_t>(last, kMaximumDataFileSize)),
                                 file.fd);
    {
        // The records are laid out and written on the feeder's thread while
        // the next ones are gathered here.
        ExtensionSharedFileTextFeeder feeder(text);
        ExtensionItems::forEachExtensionEntry(*keys,
                                              [&feeder](ExtensionItems::Entry&& entry) { feeder.add(entry); });
    }
    const size_t count = text.count();
    DDLogInfo("Items sent to the extension count: {}", count);
    if (count == 0) {
        // Nothing the extension could offer: no file at all.
        if (!platform::NSFileManager::fileExistsAtPath(path)) return true;
        return platform::NSFileManager::removeItemAtPath(path, error);
    }
    errno = 0;
    if (!text.finishToFile() || ::fsync(file.fd) != 0) {
        if (error) *error = platform::NSFileManager::posixError(errno ? errno : EIO, path);
        return false;
    }
    // The file replaced gives its blocks back when its last descriptor
    // closes: held open across the rename and closed on a thread of its own,
    // it does not hold up the replacement nor the caller while they are
    // freed. (Not background work the end of the run waits for: an old file
    // left open at the end is closed by the system.)
    // Only a file of its own is held (never a link's target, never a wait
    // on something that is not a file).
    const int replaced = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    file.placed = platform::NSFileManager::renameIntoPlace(temporary, path, error);
    if (replaced >= 0) {
        try {
            std::thread([replaced] { ::close(replaced); }).detach();
        } catch (const std::system_error&) {
            ::close(replaced);  // no thread to be had: closed here
        }
    }
    return file.placed;
}

bool ExtensionSharedGroupManager::loadDataKeysFromSharedContextWithPassword(
    const std::optional<std::string>& password) {
    std::optional<platform::Value::Dictionary> root = readDataFile();
    if (!root) return false;
    auto storedKeys = root->find(kKeysEntry);
    if (storedKeys == root->end() || !storedKeys->second.dictionary()) return false;
    const platform::Value::Dictionary& encrypted = *storedKeys->second.dictionary();
    // No key opens nothing: an empty list must not pass for a right passcode.
    if (encrypted.empty()) return false;
    for (const auto& [deviceID, value] : encrypted) {
        if (!value.data() && !value.string()) return false;
    }
    std::optional<SecureBytes> passwordKey = MasterKeyManagement::generateKeyDataWithPassword(
        password, ExtensionSharedPreferencesManager::sharedPreferencePasswordType());
    if (!passwordKey) return false;
    // Opened exactly as the key file is, so the check accepts what the app does.
    std::optional<DataKeyFactory::KeyMap> keys =
        DataKeyFactory::getDataKeysFromDictionary(encrypted, passwordKey->span());
    if (!keys || keys->size() != encrypted.size()) return false;
    for (const auto& [deviceID, key] : *keys) {
        if (key.empty()) return false;
    }
    std::optional<platform::Value> items = itemsOf(*root);
    sharedInstance()->install(std::make_shared<const KeyMap>(std::move(*keys)),
                              items ? std::move(*items) : platform::Value(platform::Value::Dictionary{}));
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kExtensionAuthenticatedNotification);
    return true;
}

bool ExtensionSharedGroupManager::isPasswordGood(const std::optional<std::string>& password) {
    return loadDataKeysFromSharedContextWithPassword(password);
}

std::optional<SecureBytes> ExtensionSharedGroupManager::dataKeyForDevice(const std::string& deviceID) const {
    std::shared_ptr<const KeyMap> keys;
    {
        platform::MutexLock lock(mutex_);
        keys = availableKeys_;
    }
    if (!keys) return std::nullopt;
    auto found = keys->find(deviceID);
    if (found == keys->end()) return std::nullopt;
    return found->second;
}

std::size_t ExtensionSharedGroupManager::availableKeyCount() const {
    platform::MutexLock lock(mutex_);
    return availableKeys_ ? availableKeys_->size() : 0;
}

std::optional<platform::Value> ExtensionSharedGroupManager::allItems() const {
    platform::MutexLock lock(mutex_);
    return allItems_;
}

void ExtensionSharedGroupManager::install(std::shared_ptr<const KeyMap> keys, platform::Value items) {
    std::shared_ptr<const KeyMap> previous;
    {
        platform::MutexLock lock(mutex_);
        previous = std::move(availableKeys_);
        availableKeys_ = std::move(keys);
        allItems_ = std::move(items);
    }
    // The keys let go here are wiped by SecureBytes, outside the lock.
}

void ExtensionSharedGroupManager::setAllItems(std::optional<platform::Value> items) {
    platform::MutexLock lock(mutex_);
    allItems_ = std::move(items);
}

}  // namespace kestrin
