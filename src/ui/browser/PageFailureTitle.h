#pragma once

#include <string>

#include "platform/foundation/Error.h"

namespace kestrin {

// The title the private browser shows over a page that could not be opened:
// it says what went wrong, as far as the failure tells. An error that says
// nothing more precise reads "Kestrin can't find the server.".
class PageFailureTitle {
public:
    static constexpr const char* kServerNotFound = "Kestrin can't find the server.";
    static constexpr const char* kCannotConnect = "Kestrin can't connect to the server.";
    static constexpr const char* kNoSecureConnection = "Kestrin can't make a secure connection to the server.";
    static constexpr const char* kPageTooLarge = "The page is too large to show.";
    static constexpr const char* kTimedOut = "The server took too long to answer.";

    // The title (not yet localised) for the failure of a load.
    static const char* forError(const platform::Error& error);
};

}  // namespace kestrin
