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

}  // namespace platform
