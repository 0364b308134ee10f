#include "extension/ExtensionSharedFile.h"

#include <system_error>

#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/log/DDLog.h"

namespace kestrin::extension {

std::optional<ExtensionSharedFile> ExtensionSharedFile::parse(const platform::Bytes& bytes) {
    std::optional<platform::Value> root = platform::PropertyList::read(bytes);
    if (!root || !root->dictionary()) return std::nullopt;
    // The tree read is this function's own: its records are moved, not copied.
    platform::Value::Dictionary& entries = *root->dictionary();
    auto keys = entries.find(kKeysEntry);
    auto items = entries.find(kItemsEntry);
    if (keys == entries.end() || items == entries.end()) return std::nullopt;
    if (!keys->second.dictionary() || !items->second.dictionary()) return std::nullopt;
    ExtensionSharedFile file;
    for (const auto& [deviceID, value] : *keys->second.dictionary()) {
        // A key that is not data cannot be opened: the whole file is unusable.
        if (!value.data() || deviceID.empty()) return std::nullopt;
        file.keys_.emplace(deviceID, *value.data());
    }
    for (auto& [identifier, value] : *items->second.dictionary()) {
        if (!value.dictionary()) {
            DDLogWarn("A web login of the shared file is not a dictionary; it is left out");
            continue;
        }
        file.items_.emplace_hint(file.items_.end(), identifier, std::move(*value.dictionary()));
    }
    if (file.keys_.empty() || file.items_.empty()) return std::nullopt;
    return file;
}

std::optional<ExtensionSharedFile> ExtensionSharedFile::readFile(const std::filesystem::path& path) {
    std::error_code code;
    const std::uintmax_t size = std::filesystem::file_size(path, code);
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
