#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Value.h"

namespace kestrin {

// The rows a file explorer shows for a property-list file: one per top-level
// key of its dictionary, the key as title and the value's text description
// (nested arrays and dictionaries written out in full, data as hexadecimal).
// Only reads: nothing in the file runs. The bytes are bounded and must be a
// property list whose root is a dictionary.
class PropertyListRows {
public:
    struct Row {
        std::string title;
        std::string description;
        bool operator==(const Row&) const = default;
    };
    // Larger files are not read.
    static constexpr std::uintmax_t kMaxFileBytes = 4u << 20;
    // Deeper nesting is refused.
    static constexpr int kMaxDepth = 64;
    // A longer description is cut there and ends with "...".
    static constexpr size_t kMaxDescriptionBytes = 64 * 1024;

    // nullopt when the bytes are no property list with a dictionary root.
    static std::optional<std::vector<Row>> rowsOfBytes(const platform::Bytes& bytes);
    // nullopt also for a file that cannot be read or is over the bound.
    static std::optional<std::vector<Row>> rowsOfFile(const std::filesystem::path& file);
    // The file's property list written out as XML text, whatever form it was
    // stored in; nullopt under the same conditions as rowsOfFile.
    static std::optional<std::string> xmlTextOfFile(const std::filesystem::path& file);
    // The text of one value: strings as they stand, numbers, booleans as 1
    // or 0, dates in the stored form, data as <hex>, arrays as "( a, b )" and
    // dictionaries as "{ key = value; }" over indented lines; at most
    // kMaxDescriptionBytes (then "...").
    static std::string descriptionOf(const platform::Value& value);
};

}  // namespace kestrin
