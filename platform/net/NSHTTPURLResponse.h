#pragma once

#include <map>
#include <string>

namespace platform {

// The head of an HTTP answer: the address that answered (after redirects),
// the status code and the headers of the last response.
struct NSHTTPURLResponse {
    std::string url;
    long statusCode = 0;
    // Header names in lower case; a repeated header keeps its last value.
    std::map<std::string, std::string> headers;

    // The value of a header, the name matched without regard to case; empty
    // when absent.
    std::string valueForHTTPHeaderField(const std::string& name) const;
    // The "charset" parameter of "Content-Type" in lower case, without
    // quotes; empty when there is none.
    std::string textEncodingName() const;
};

}  // namespace platform
