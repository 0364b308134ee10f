#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The target of a request as a client sent it ("/BACKUP/a%20b.vqbx?x=1").
// Only origin-form targets are taken: a path from the root, no blank or
// control byte; the path (before "?" or "#") is percent-decoded strictly: a
// bad escape or an encoded NUL byte refuses the whole target.
class HTTPRequestTarget {
public:
    // The decoded path; nullopt when the target is refused.
    static std::optional<std::string> decodedPath(std::string_view target);
};

}  // namespace platform
