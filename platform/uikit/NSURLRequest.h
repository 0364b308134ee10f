#pragma once

#include <map>
#include <string>

#include "platform/foundation/Bytes.h"

namespace platform {

// The web view's request lives in a namespace of its own: the URL session
// (platform/net) has a request type of the same name, and the two must not
// share symbols when one program links both, nor meet in one source that
// includes both headers.
namespace uikit {

enum class NSURLRequestCachePolicy {
    UseProtocolCachePolicy = 0, ReloadIgnoringLocalCacheData = 1, ReturnCacheDataElseLoad = 2,
    ReturnCacheDataDontLoad = 3
};

// A request for a URL (an address text) with its cache policy, time-out and
// HTTP details. A value.
struct NSURLRequest {
    std::string URL;
    NSURLRequestCachePolicy cachePolicy = NSURLRequestCachePolicy::UseProtocolCachePolicy;
    double timeoutInterval = 60;
    std::string HTTPMethod = "GET";
    std::map<std::string, std::string> allHTTPHeaderFields;
    Bytes HTTPBody;

    static NSURLRequest requestWithURL(std::string url) {
        NSURLRequest r;
        r.URL = std::move(url);
        return r;
    }
    bool operator==(const NSURLRequest&) const = default;
};

}  // namespace uikit
}  // namespace platform
