#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/foundation/Bytes.h"

namespace platform {

// One request of the web engine: a value.
struct WebRequest {
    std::string url;
    std::string method = "GET";
    std::map<std::string, std::string> headers;
    Bytes body;
    // 0: the page limits' time-out.
    double timeoutSeconds = 0;
};

// What came back for a request: the last address after redirects, its status,
// head and body.
struct WebResponse {
    std::string url;
    long statusCode = 0;
    std::map<std::string, std::string> headers;
    Bytes body;
    // Addresses left by redirects, in order.
    std::vector<std::string> redirects;
    // True when a server whose certificate is not trusted was accepted for
    // this load (by the loader's delegate).
    bool serverTrustOverridden = false;
    std::string mimeType() const;
};

}  // namespace platform
