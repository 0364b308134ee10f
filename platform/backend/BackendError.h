#pragma once

#include <string>

#include "platform/foundation/Error.h"

namespace platform {

// The domain of the backend's errors and its codes.
inline constexpr const char* BackendErrorDomain = "BackendErrorDomain";
// The service could not be reached.
inline constexpr long kBackendErrorConnectionFailed = 100;
// An answer that is not the service's JSON (or is too large).
inline constexpr long kBackendErrorInvalidAnswer = 107;
// No such record or file, or a file past its time to live.
inline constexpr long kBackendErrorObjectNotFound = 101;
// The key of the user information that holds the service's message.
inline constexpr const char* kBackendErrorMessageKey = "error";

// An error of the backend: the message is both the description and the
// value under kBackendErrorMessageKey.
class BackendError {
public:
    static Error make(long code, const std::string& message);
    // The service's message of an error (its description when it has none).
    static std::string message(const Error& error);
};

}  // namespace platform
