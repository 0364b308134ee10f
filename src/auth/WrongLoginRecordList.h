#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Value.h"

namespace kestrin {

// The form of the break-in record file: an XML property list holding an array
// of dictionaries ("wrongDate" date; "wrongPassword", "UUID" and
// "spyImageFilePath" texts when present). Reading is bounded by kMaxFileBytes
// and never trusts a photo name that is not a UUID. Stateless; any thread.
class WrongLoginRecordList {
public:
    static constexpr const char* kDateKey = "wrongDate";
    static constexpr const char* kPasswordKey = "wrongPassword";
    static constexpr const char* kUUIDKey = "UUID";
    static constexpr const char* kPhotoKey = "spyImageFilePath";
    static constexpr std::size_t kMaxFileBytes = 8u << 20;

    struct Parsed {
        std::vector<platform::Value> records;
        // Entries dropped for a wrong form.
        std::size_t skipped = 0;
    };

    // The records of the file's bytes; nothing when they are too large or not
    // a list (a damaged file).
    static std::optional<Parsed> parse(const platform::Bytes& bytes);
    static platform::Bytes serialize(const std::vector<platform::Value>& records);
    // Whether a text has the form of a UUID (8-4-4-4-12 hexadecimal digits).
    static bool isUUIDForm(const std::string& text);
    // The photo name of a record, when it is a UUID.
    static std::optional<std::string> photoName(const platform::Value& record);
};

}  // namespace kestrin
