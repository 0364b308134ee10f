/*
 * Builds backend errors and reads back the service's message and the count of tries left from
 * their user information.
 */
#include "platform/backend/BackendError.h"

namespace platform {

Error BackendError::make(long code, const std::string& message) {
    Error error = Error::withDescription(BackendErrorDomain, code, message);
    error.userInfo.set(kBackendErrorMessageKey, message);
    return error;
}

std::string BackendError::message(const Error& error) {
    if (const auto* text = error.userInfo[kBackendErrorMessageKey].string()) return *text;
    return error.localizedDescription();
}

std::optional<int> BackendError::triesLeft(const Error& error) {
    // Another domain may use the same number, so the domain is compared too.
    if (error.domain != BackendErrorDomain || error.code != kBackendErrorWrongKey) return std::nullopt;
    const auto& value = error.userInfo[kBackendErrorTriesLeftKey];
    if (value.isNull()) return std::nullopt;
    const auto count = value.integer();
    // Keeps the cast within int: 0 is passed on, 1001 counts as none named.
    if (!count || *count < 0 || *count > 1000) return std::nullopt;
    return static_cast<int>(*count);
}

}  // namespace platform
