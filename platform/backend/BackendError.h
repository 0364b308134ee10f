#pragma once

#include <optional>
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
// The request is not allowed with the credential it showed (or without one).
inline constexpr long kBackendErrorForbidden = 119;
// Too many calls of a kind (mails of a share, mails of the hour).
inline constexpr long kBackendErrorTooManyRequests = 155;
// The proof of the access key is wrong; the error's "triesLeft" says how many
// more wrong proofs the share takes before it is destroyed.
inline constexpr long kBackendErrorWrongKey = 160;
// The share was destroyed after too many wrong proofs of its access key.
inline constexpr long kBackendErrorShareDestroyed = 161;
// The service's storage is full.
inline constexpr long kBackendErrorStorageFull = 162;
// The key of the user information that holds the service's message.
inline constexpr const char* kBackendErrorMessageKey = "error";
// The key of the user information that holds the wrong proofs still allowed.
inline constexpr const char* kBackendErrorTriesLeftKey = "triesLeft";

// An error of the backend: the message is both the description and the
// value under kBackendErrorMessageKey.
class BackendError {
public:
    static Error make(long code, const std::string& message);
    // The service's message of an error (its description when it has none).
    static std::string message(const Error& error);
    // The wrong proofs of the access key the share still takes (code 160);
    // nullopt for any other error or when the service named none.
    static std::optional<int> triesLeft(const Error& error);
};

}  // namespace platform
