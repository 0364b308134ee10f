#include "shell/ExtensionSharedGroupManager.h"

#include <algorithm>
#include <string_view>
#include <system_error>

#include "crypto/DataKeyFactory.h"
#include "crypto/KeyFile.h"
#include "crypto/MasterKeyManagement.h"
#include "items/ExtensionItems.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Singleton.h"
#include "platform/foundation/XMLPropertyListWriter.h"
#include "platform/log/DDLog.h"
#include "shell/ExtensionSharedFileStamp.h"
#include "shell/ExtensionSharedPreferencesManager.h"
#include "shell/ShellSingletons.h"
#include "store/EncFileManagement.h"

namespace kestrin {

namespace {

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
    std::error_code code;
    std::uintmax_t size = std::filesystem::file_size(path, code);
    if (code) return std::nullopt;
    if (size > ExtensionSharedGroupManager::kMaximumDataFileSize) {
        DDLogError("The extension's shared file is too large ({} bytes)", size);
        return std::nullopt;
    }
    std::optional<platform::Value> root = platform::PropertyList::readFile(path);
    if (!root || !root->dictionary()) return std::nullopt;
    return *root->dictionary();
}

std::optional<platform::Value> itemsOf(const platform::Value::Dictionary& root) {
    auto found = root.find(ExtensionSharedGroupManager::kItemsEntry);
    if (found == root.end() || !found->second.dictionary()) return std::nullopt;
    return found->second;
}

// One record of "items" at the depth the root dictionary puts it, keys in the
// order a dictionary keeps.
void appendRecord(std::string& out, const ExtensionItems::Entry& entry) {
    using Writer = platform::XMLPropertyListWriter;
    const auto data = [&out](const char* key, const std::optional<platform::Bytes>& value) {
        if (!value) return;
        Writer::appendKey(out, key, 3);
        Writer::appendData(out, *value, 3);
    };
    const auto text = [&out](const char* key, const std::optional<std::string>& value) {
        if (!value) return;
        Writer::appendKey(out, key, 3);
        Writer::appendString(out, *value, 3);
    };
    Writer::appendKey(out, entry.itemID, 2);
    out += "\t\t<dict>\n";
    text("deviceID", entry.deviceID);
    data("login", entry.login);
    text("loginName", entry.loginName);
    data("password", entry.password);
    text("passwordName", entry.passwordName);
    text("thumbnailPath", entry.thumbnailPath);
    data("title", entry.title);
    data("url", entry.url);
    out += "\t\t</dict>\n";
}

// More than the text of a record and its identifier take: a text grows at
// most five times when escaped, a value by a third in Base64; line breaks and
// the markup around them stay under a fixed allowance.
size_t recordRoom(const ExtensionItems::Entry& entry) {
    size_t room = 1024 + 6 * entry.itemID.size() +
                  5 * (entry.deviceID.value_or("").size() + entry.loginName.value_or("").size() +
                       entry.passwordName.value_or("").size() + entry.thumbnailPath.value_or("").size());
    for (const auto* value : {&entry.title, &entry.url, &entry.login, &entry.password})
        if (*value) room += (*value)->size() * 2;
    return room;
}

void appendText(platform::Bytes& bytes, std::string_view text) { bytes.insert(bytes.end(), text.begin(), text.end()); }

// The records of "items" as they are gathered, each written once into one
// text (no record kept as an object), then put in the order the dictionary
// keeps: by item identifier, the last record gathered of an identifier kept
// (a later store's item replaces an earlier one's, as setting it would).
class GatheredRecords {
public:
    // `expected`: about the size of the records' text (the last file's size).
    explicit GatheredRecords(size_t expected) { text_.reserve(std::max<size_t>(1u << 20, expected + expected / 8)); }
    GatheredRecords(const GatheredRecords&) = delete;
    GatheredRecords& operator=(const GatheredRecords&) = delete;
    // The text held the sealed values: wiped before it is let go.
    ~GatheredRecords() { std::fill(text_.begin(), text_.end(), '\0'); }

    void add(const ExtensionItems::Entry& entry) {
        makeRoom(recordRoom(entry));
        Placed placed;
        placed.id = text_.size();
        text_ += entry.itemID;
        placed.record = text_.size();
        appendRecord(text_, entry);
        placed.end = text_.size();
        placed.idSize = entry.itemID.size();
        placed_.push_back(placed);
    }

    // Orders the records and drops the replaced ones; answers how many are left.
    size_t order() {
        std::stable_sort(placed_.begin(), placed_.end(),
                         [this](const Placed& a, const Placed& b) { return idOf(a) < idOf(b); });
        std::vector<Placed> kept;
        kept.reserve(placed_.size());
        for (const Placed& placed : placed_) {
            if (!kept.empty() && idOf(kept.back()) == idOf(placed))
                kept.back() = placed;
            else
                kept.push_back(placed);
        }
        placed_ = std::move(kept);
        textSize_ = 0;
        for (const Placed& placed : placed_) textSize_ += placed.end - placed.record;
        return placed_.size();
    }

    // The bytes of the ordered records (after order).
    size_t textSize() const { return textSize_; }
    void appendTo(platform::Bytes& bytes) const {
        for (const Placed& placed : placed_)
            appendText(bytes, std::string_view(text_).substr(placed.record, placed.end - placed.record));
    }

private:
    struct Placed {
        size_t id = 0;
        size_t idSize = 0;
        size_t record = 0;
        size_t end = 0;
    };
    // Grows the text by hand so that no copy of the records is let go unwiped.
    void makeRoom(size_t more) {
        if (text_.capacity() - text_.size() >= more) return;
        std::string grown;
        grown.reserve(std::max(2 * text_.capacity(), text_.size() + more));
        grown = text_;
        std::fill(text_.begin(), text_.end(), '\0');
        text_.swap(grown);
    }
    std::string_view idOf(const Placed& placed) const { return std::string_view(text_).substr(placed.id, placed.idSize); }

    std::string text_;
    std::vector<Placed> placed_;
    size_t textSize_ = 0;
};

// The file: {"keys": key file, "items": records} as an XML property list. The
// document of the keys alone is written first; "items" sorts before "keys",
// so the records go in right after the root dictionary opens. The whole file
// is put together in one buffer of its exact size.
platform::Bytes dataFileBytes(platform::Value::Dictionary keys, const GatheredRecords& records) {
    platform::Value::Dictionary root;
    root.emplace(ExtensionSharedGroupManager::kKeysEntry, platform::Value(std::move(keys)));
    platform::Bytes keysDocument =
        platform::PropertyList::write(platform::Value(std::move(root)), platform::PropertyList::Format::XML);
    static constexpr std::string_view kRootOpen = "<dict>\n";
    static constexpr std::string_view kItemsClose = "\t</dict>\n";
    const std::string_view document(reinterpret_cast<const char*>(keysDocument.data()), keysDocument.size());
    const size_t at = document.find(kRootOpen) + kRootOpen.size();
    std::string itemsOpen;
    platform::XMLPropertyListWriter::appendKey(itemsOpen, ExtensionSharedGroupManager::kItemsEntry, 1);
    itemsOpen += "\t<dict>\n";
    platform::Bytes bytes;
    bytes.reserve(document.size() + itemsOpen.size() + records.textSize() + kItemsClose.size());
    appendText(bytes, document.substr(0, at));
    appendText(bytes, itemsOpen);
    records.appendTo(bytes);
    appendText(bytes, kItemsClose);
    appendText(bytes, document.substr(at));
    std::fill(keysDocument.begin(), keysDocument.end(), 0);
    return bytes;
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
    // record is written as it is read.
    // Sized after the file written last time, which the new one is close to.
    std::error_code noFile;
    const std::uintmax_t last = std::filesystem::file_size(path, noFile);
    GatheredRecords records(noFile ? 0 : static_cast<size_t>(std::min<std::uintmax_t>(last, kMaximumDataFileSize)));
    ExtensionItems::forEachExtensionEntry(*keys, [&records](ExtensionItems::Entry&& entry) { records.add(entry); });
    const size_t count = records.order();
    DDLogInfo("Items sent to the extension count: {}", count);
    if (count == 0) {
        // Nothing the extension could offer: no file at all.
        if (!platform::NSFileManager::fileExistsAtPath(path)) return true;
        return platform::NSFileManager::removeItemAtPath(path, error);
    }
    platform::Bytes bytes = dataFileBytes(std::move(*keys), records);
    const bool written =
        platform::NSFileManager::writeAtomically(path, bytes, platform::NSFileManager::Protection::Complete, error);
    std::fill(bytes.begin(), bytes.end(), 0);
    return written;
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
    std::optional<SecureBytes> passwordKey = MasterKeyManagement::sharedInstance()->generateKeyDataWithPassword(
        password, ExtensionSharedPreferencesManager::sharedPreferencePasswordType());
    if (!passwordKey) return false;
    // Opened exactly as the key file is, so the check accepts what the app does.
    std::optional<DataKeyFactory::KeyMap> keys =
        DataKeyFactory::sharedInstance()->getDataKeysFromDictionary(encrypted, passwordKey->span());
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
        std::lock_guard<std::mutex> lock(mutex_);
        keys = availableKeys_;
    }
    if (!keys) return std::nullopt;
    auto found = keys->find(deviceID);
    if (found == keys->end()) return std::nullopt;
    return found->second;
}

std::size_t ExtensionSharedGroupManager::availableKeyCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return availableKeys_ ? availableKeys_->size() : 0;
}

std::optional<platform::Value> ExtensionSharedGroupManager::allItems() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return allItems_;
}

void ExtensionSharedGroupManager::install(std::shared_ptr<const KeyMap> keys, platform::Value items) {
    std::shared_ptr<const KeyMap> previous;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        previous = std::move(availableKeys_);
        availableKeys_ = std::move(keys);
        allItems_ = std::move(items);
    }
    // The keys let go here are wiped by SecureBytes, outside the lock.
}

void ExtensionSharedGroupManager::setAllItems(std::optional<platform::Value> items) {
    std::lock_guard<std::mutex> lock(mutex_);
    allItems_ = std::move(items);
}

}  // namespace kestrin
