#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/PropertyListTree.h"

namespace kestrin::extension {

// The content of the app-group file "data", checked as it is read: the file
// comes from another process and is trusted for nothing. A usable file is a
// property-list dictionary whose "keys" map at least one device identifier to
// data and whose "items" map at least one item identifier to a dictionary.
// Anything else is malformed and gives nothing (the extension then shows that
// no web login is saved). Items that are not dictionaries, or whose device
// identifier is no valid text, are left out; the other values of an item that
// have the wrong type (or texts that are not valid UTF-8) are taken as
// missing. Only the entries the extension uses are read: they are taken from
// the parsed tree where they lie, so the file's texts and cipher texts are not
// copied until a login is opened.
class ExtensionSharedFile {
public:
    static constexpr const char* kKeysEntry = "keys";
    static constexpr const char* kItemsEntry = "items";
    // The largest file read.
    static constexpr std::uintmax_t kMaximumFileSize = 256u * 1024u * 1024u;

    // Device identifier -> that device's data key, encrypted with the master key.
    using EncryptedKeys = std::map<std::string, platform::Bytes>;
    // One web login of the file (its values still encrypted); all but the
    // identifier point into the file's parsed tree: valid while the file lives.
    struct Item {
        std::string identifier;
        std::optional<std::string_view> deviceID;
        std::optional<std::span<const uint8_t>> title;
        std::optional<std::span<const uint8_t>> login;
        std::optional<std::span<const uint8_t>> url;
        std::optional<std::span<const uint8_t>> password;
        std::optional<std::string_view> loginName;
        std::optional<std::string_view> passwordName;
        std::optional<std::string_view> thumbnailPath;
    };

    // Nothing for bytes that are not a usable file.
    static std::optional<ExtensionSharedFile> parse(const platform::Bytes& bytes);
    // Nothing for a missing, oversized or unusable file.
    static std::optional<ExtensionSharedFile> readFile(const std::filesystem::path& path);

    const EncryptedKeys& keys() const { return keys_; }
    // The items by identifier, each identifier once (the last entry of an
    // identifier the file repeats).
    const std::vector<Item>& items() const { return items_; }

private:
    explicit ExtensionSharedFile(platform::PropertyListTree tree) : tree_(std::move(tree)) {}
    platform::PropertyListTree tree_;
    EncryptedKeys keys_;
    std::vector<Item> items_;
};

}  // namespace kestrin::extension
