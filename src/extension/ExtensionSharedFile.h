#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Value.h"

namespace kestrin::extension {

// The content of the app-group file "data", checked as it is read: the file
// comes from another process and is trusted for nothing. A usable file is a
// property-list dictionary whose "keys" map at least one device identifier to
// data and whose "items" map at least one item identifier to a dictionary.
// Anything else is malformed and gives nothing (the extension then shows that
// no web login is saved). Items that are not dictionaries are left out; the
// values of an item that have the wrong type are taken as missing.
class ExtensionSharedFile {
public:
    static constexpr const char* kKeysEntry = "keys";
    static constexpr const char* kItemsEntry = "items";
    // The largest file read.
    static constexpr std::uintmax_t kMaximumFileSize = 256u * 1024u * 1024u;

    // Device identifier -> that device's data key, encrypted with the master key.
    using EncryptedKeys = std::map<std::string, platform::Bytes>;
    // Item identifier -> its web-login record (values still encrypted).
    using Items = std::map<std::string, platform::Value::Dictionary>;

    // Nothing for bytes that are not a usable file.
    static std::optional<ExtensionSharedFile> parse(const platform::Bytes& bytes);
    // Nothing for a missing, oversized or unusable file.
    static std::optional<ExtensionSharedFile> readFile(const std::filesystem::path& path);

    const EncryptedKeys& keys() const { return keys_; }
    const Items& items() const { return items_; }

private:
    EncryptedKeys keys_;
    Items items_;
};

}  // namespace kestrin::extension
