#pragma once

#include <cstddef>

namespace platform {

// Bounds of one page: a body larger than maxBodyBytes stops the transfer, a
// load (redirects and authentication rounds included) ends after
// timeoutSeconds, and a parsed page nested deeper than maxTreeDepth is
// refused before any script or drawing walks it.
struct WebPageLimits {
    std::size_t maxBodyBytes = 8u << 20;
    double timeoutSeconds = 30;
    int maxTreeDepth = 256;
    int maxRedirects = 10;
    // Authentication rounds of one request before it ends with its last answer.
    int maxAuthenticationRounds = 5;
    // Memory a page's script heap may take.
    std::size_t maxScriptHeapBytes = 64u << 20;
};

}  // namespace platform
