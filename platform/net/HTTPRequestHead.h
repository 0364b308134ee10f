#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// The request line and header fields of one HTTP/1.x request, as received.
struct HTTPRequestHead {
    std::string method;   // as sent ("GET", "POST", ...)
    std::string target;   // the raw request target ("/BACKUP/a%20b.vqbx?x=1")
    std::string path;     // the target's path, percent-decoded, without the query
    int versionMinor = 1; // HTTP/1.0 or HTTP/1.1
    std::vector<std::pair<std::string, std::string>> headers;  // in order, values trimmed

    // The first value of a header field (names compared without case).
    std::optional<std::string> headerValue(const std::string& name) const;
    // The declared body length; nullopt when none was declared.
    std::optional<std::uint64_t> contentLength;
};

}  // namespace platform
