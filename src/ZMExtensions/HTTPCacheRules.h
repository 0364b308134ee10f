#pragma once

#include <map>
#include <optional>
#include <string>

namespace zm {

// What a server's response headers say about keeping it: whether it may be
// stored, until when it is fresh, and the validators for asking again
// ("If-None-Match", "If-Modified-Since"). Header names are matched in lower case.
struct HTTPCacheRules {
    // "Cache-Control: no-store": never kept.
    bool noStore = false;
    // "no-cache" (or "Pragma: no-cache"): kept, but asked again before every use.
    bool noCache = false;
    // Seconds since 1970 until which the response is fresh; none when the
    // server gave no freshness (then it is asked again before use).
    std::optional<double> freshUntil;
    std::string etag;
    std::string lastModified;

    // Reads the rules of a response received at `responseTime` (seconds since
    // 1970): max-age (less "Age") before Expires (relative to "Date"). Unknown
    // or malformed values are ignored.
    static HTTPCacheRules fromHeaders(const std::map<std::string, std::string>& headers, double responseTime);

    // True when the response may be used at `now` without asking the server.
    bool isFresh(double now) const;
    // True when the server can answer "not modified".
    bool hasValidator() const { return !etag.empty() || !lastModified.empty(); }
};

// An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT" and the older forms) in
// seconds since 1970; none when it does not parse.
std::optional<double> parseHTTPDate(const std::string& text);

}  // namespace zm
