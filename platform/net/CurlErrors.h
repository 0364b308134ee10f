#pragma once

#include <string>

#include "platform/foundation/Error.h"

namespace platform {

// Errors of transfers through the network library, in NSURLErrorDomain.
class CurlErrors {
public:
    static Error urlError(long code, const std::string& description);
    // The URL loading error for a failed transfer's result code (a CURLcode).
    static Error forResult(int curlCode);
    // The network library's words for a result code (a CURLcode).
    static std::string describe(int curlCode);
};

}  // namespace platform
