#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Value.h"

namespace kestrin {

// Property lists taken from archives, which are outside input: a file past
// the size bound, unreadable, malformed or without a dictionary at its root
// reads as nothing, and the caller skips it.
class BackupPropertyList {
public:
    static constexpr uint64_t kMaximumBytes = uint64_t{16} << 20;

    struct Dictionary {
        platform::Value::Dictionary value;
        platform::PropertyList::Format format = platform::PropertyList::Format::XML;
    };

    static std::optional<Dictionary> readDictionary(const std::filesystem::path& path);
};

}  // namespace kestrin
