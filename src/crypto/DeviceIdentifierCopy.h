#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Bytes.h"

namespace kestrin {

// The text of the file kept beside the key files: the device identifier on
// the first line and, from the first set-up on, the main passcode's type on
// the second ("<id>\n<type>"). Without a type it is the identifier alone, as
// earlier versions wrote it (they may have ended it with a line end).
class DeviceIdentifierCopy {
public:
    // Longer is not a copy: a UUID, a line end, the longest type, a line end.
    static constexpr std::size_t kReadLimit = 128;

    std::string deviceID;
    std::optional<std::string> passwordType;

    // Nothing for a text that is too long or whose first line is not a
    // well-formed identifier (a damaged copy). An empty second line, or one
    // with control characters, reads as no type.
    static std::optional<DeviceIdentifierCopy> parse(const platform::Bytes& bytes);
    // Whether format() gives a text that parse() reads back whole: a
    // well-formed identifier, and a type of one visible line within the limit.
    bool readsBack() const;
    platform::Bytes format() const;
};

}  // namespace kestrin
