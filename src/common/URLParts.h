#pragma once

#include <optional>
#include <string>

// The pieces of a URL text (scheme://user@host:port/path?query#fragment), read
// the way the platform's URL objects read it: the text must be plain ASCII
// without spaces, control characters or any of "<>\^`{|}, and every "%" must
// start a two-digit escape. Pieces are kept as written (not decoded).
struct URLParts {
    std::string scheme;                 // "" when the text has none
    std::optional<std::string> host;    // present when the text has "//" authority; IPv6 without brackets
    std::optional<std::string> port;    // digits only
    std::string path;
    std::optional<std::string> query;   // text after the first "?", up to "#"
    std::optional<std::string> fragment;

    // nullopt when the text is not a URL by the rules above, or its port is not a number.
    static std::optional<URLParts> parse(const std::string& text);
};
