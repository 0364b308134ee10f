#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"

namespace zm {

// The error domain of picture loads, and its codes.
inline constexpr const char* kWebImageErrorDomain = "ZMWebImageErrorDomain";
enum WebImageErrorCode : long {
    kWebImageErrorInvalidURL = 1,
    kWebImageErrorNetwork = 2,
    kWebImageErrorHTTPStatus = 3,
    kWebImageErrorNotAnImage = 4,
    kWebImageErrorTooLarge = 5,
    kWebImageErrorInsecureRedirect = 6,
};

// One HTTP(S) GET through libcurl, blocking the calling thread (never the main
// one). Only http and https addresses are fetched; a redirect (at most 5) is
// followed to https only, never to plain http, where anyone on the way could
// change the picture; bodies above kMaxBodyBytes are refused.
class WebImageDownloader {
public:
    static constexpr size_t kMaxBodyBytes = 32 * 1024 * 1024;
    static constexpr long kTimeoutSeconds = 60;
    static constexpr long kConnectTimeoutSeconds = 15;

    struct Response {
        long status = 0;
        // Header names in lower case; a repeated header keeps its last value.
        std::map<std::string, std::string> headers;
        platform::Bytes body;
        // Seconds since 1970 when the response arrived.
        double receivedAt = 0;
    };

    // Loads and sets the network library up once, before a fetch; the first
    // call should come from the main thread (the TLS library keeps per-thread
    // state from then on).
    static void globalInit();

    // Fetches the address with the extra request headers (for instance the
    // validators of a cached copy). Answers false with an error in
    // kWebImageErrorDomain when no HTTP response arrived; any status counts as
    // a response.
    static bool get(const std::string& url, const std::map<std::string, std::string>& requestHeaders,
                    Response* response, platform::Error* error);
};

}  // namespace zm
