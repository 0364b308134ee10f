/*
 * Reads the shared file into a table of sealed keys by device and a list of web logins ordered by
 * identifier, one for each. Nothing is decrypted here. The two parts are judged differently: one
 * bad key makes the whole file unusable, while a bad login is only left out with a warning. The
 * keys are read first, then the logins, which are put in order at the end; a result without any
 * key or any login counts as no file.
 */
#include "extension/ExtensionSharedFile.h"

#include <algorithm>
#include <system_error>

#include "platform/foundation/NSFileManager.h"
#include "platform/log/DDLog.h"

namespace kestrin::extension {

namespace {

using Node = platform::PropertyListTree::Node;

ExtensionSharedFile::Item itemOf(std::string_view identifier, const Node& record) {
    ExtensionSharedFile::Item item;
    item.identifier = std::string(identifier);
    item.deviceID = record["deviceID"].text();
    item.title = record["title"].data();
    item.login = record["login"].data();
    item.url = record["url"].data();
    item.password = record["password"].data();
    item.loginName = record["loginName"].text();
    item.passwordName = record["passwordName"].text();
    item.thumbnailPath = record["thumbnailPath"].text();
    return item;
}

// Orders the items by identifier and keeps the last entry of each identifier
// (a file the app writes lists each once, in order, and needs no sort).
void keepOnePerIdentifier(std::vector<ExtensionSharedFile::Item>& items) {
    const auto before = [](const auto& a, const auto& b) { return a.identifier < b.identifier; };
    const auto notBefore = [](const auto& a, const auto& b) { return !(a.identifier < b.identifier); };
    // Looks for a neighbour that is equal or out of order. Finding none proves the list strictly
    // ascending, hence sorted and free of duplicates.
    if (std::adjacent_find(items.begin(), items.end(), notBefore) == items.end()) return;
    // The sort must be stable: equal identifiers keep their file order, so the last of a run is
    // the last in the file. From b1, a1, b2 it makes a1, b1, b2, and the loop below keeps a1 and
    // b2.
    std::stable_sort(items.begin(), items.end(), before);
    std::vector<ExtensionSharedFile::Item> kept;
    kept.reserve(items.size());
    // An item is kept when the next one has another identifier. Each step compares only items i
    // and i + 1, so an item already moved out is not read again.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (i + 1 == items.size() || items[i].identifier != items[i + 1].identifier)
            kept.push_back(std::move(items[i]));
    items = std::move(kept);
}

}  // namespace

std::optional<ExtensionSharedFile> ExtensionSharedFile::parse(const platform::Bytes& bytes) {
    std::optional<platform::PropertyListTree> tree = platform::PropertyListTree::parse(bytes);
    if (!tree) return std::nullopt;
    const Node root = tree->root();
    const Node keys = root[kKeysEntry];
    const Node items = root[kItemsEntry];
    if (!keys.isDictionary() || !items.isDictionary()) return std::nullopt;
    // The nodes taken above are still used after the tree has moved into the file, so moving a
    // tree must leave its nodes valid.
    ExtensionSharedFile file(std::move(*tree));
    bool usable = keys.forEachEntry([&file](std::string_view deviceID, Node value) {
        // A key that is not data cannot be opened: the whole file is unusable.
        const auto sealed = value.data();
        if (!sealed || deviceID.empty()) return false;
        // A device listed twice keeps its last key, the same rule as for the logins.
        file.keys_.insert_or_assign(std::string(deviceID), platform::Bytes(sealed->begin(), sealed->end()));
        return true;
    });
    if (!usable) return std::nullopt;
    file.items_.reserve(items.count());
    // This visitor answers true even for a login it leaves out, so that the walk goes on; only the
    // walk itself can report a failure.
    usable = items.forEachEntry([&file](std::string_view identifier, Node value) {
        if (!value.isDictionary()) {
            DDLogWarn("A web login of the shared file is not a dictionary; it is left out");
            return true;
        }
        // Without its device the values would be taken as clear bytes.
        if (value["deviceID"] && !value["deviceID"].text()) {
            DDLogWarn("A web login of the shared file names no readable device; it is left out");
            return true;
        }
        file.items_.push_back(itemOf(identifier, value));
        return true;
    });
    if (!usable) return std::nullopt;
    keepOnePerIdentifier(file.items_);
    // Tested after the bad logins are dropped, so a file whose logins were all left out is refused
    // as well.
    if (file.keys_.empty() || file.items_.empty()) return std::nullopt;
    return file;
}

std::optional<ExtensionSharedFile> ExtensionSharedFile::readFile(const std::filesystem::path& path) {
    std::error_code code;
    const std::uintmax_t size = std::filesystem::file_size(path, code);
    // A file whose size cannot be read, such as a missing one, is answered without a log entry,
    // unlike one that is too large or malformed.
    if (code) return std::nullopt;
    if (size > kMaximumFileSize) {
        DDLogError("The shared file is too large ({} bytes)", size);
        return std::nullopt;
    }
    std::optional<platform::Bytes> bytes = platform::NSFileManager::contentsAtPath(path);
    if (!bytes) return std::nullopt;
    std::optional<ExtensionSharedFile> file = parse(*bytes);
    if (!file) DDLogError("The shared file is malformed");
    return file;
}

}  // namespace kestrin::extension
