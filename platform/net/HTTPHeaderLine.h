#pragma once

#include <map>
#include <string>
#include <string_view>

namespace platform {

// Collects the header lines of an HTTP answer as they arrive, one line per
// call. A status line ("HTTP/...") starts a new header set, so that after a
// redirect or an interim "100 Continue" only the last answer's headers stay.
// Names are kept in lower case, values without surrounding blanks; lines
// without a colon are ignored. At most kMaxHeaders headers of at most
// kMaxLineBytes each are kept; further ones are dropped.
class HTTPHeaderLine {
public:
    static constexpr std::size_t kMaxHeaders = 200;
    static constexpr std::size_t kMaxLineBytes = 16 * 1024;

    // Takes one raw line, with or without its line end.
    static void add(std::string_view line, std::map<std::string, std::string>& headers);
};

}  // namespace platform
