#pragma once

#include <string>

namespace kestrin {

// Addresses that came from outside (search results, result pages) are fetched
// or opened only when they are web addresses: "http" or "https" (any case)
// with a host. "file:", "javascript:", "data:" and the like never pass.
class WebAddress {
public:
    static bool isWeb(const std::string& url);
};

}  // namespace kestrin
