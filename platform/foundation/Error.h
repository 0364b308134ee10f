#pragma once

#include <string>

#include "platform/foundation/Value.h"

namespace platform {

// The key of the user-info dictionary that holds a readable description.
inline constexpr const char* NSLocalizedDescriptionKey = "NSLocalizedDescription";

// A failure as a value: domain, code and a user-info dictionary.
// Operations answer a success flag and fill an Error* out-parameter when given.
struct Error {
    std::string domain;
    long code = 0;
    Value userInfo;

    Error() = default;
    Error(std::string domain, long code, Value userInfo = {})
        : domain(std::move(domain)), code(code), userInfo(std::move(userInfo)) {}
    // An error whose description is the given text.
    static Error withDescription(std::string domain, long code, const std::string& description);

    // The readable description, or the platform's generic sentence.
    std::string localizedDescription() const;
};

// Fills the out-parameter when the caller gave one; answers false so that a
// failing operation can end with `return fail(error, ...)`.
inline bool fail(Error* out, Error error) {
    if (out) *out = std::move(error);
    return false;
}

// The domain of errors from the file system and other POSIX calls.
inline constexpr const char* NSPOSIXErrorDomain = "NSPOSIXErrorDomain";
// The domain of errors of the foundation stand-ins (property lists, files).
inline constexpr const char* NSCocoaErrorDomain = "NSCocoaErrorDomain";
// NSCocoaErrorDomain: a file that exists but whose content is damaged.
inline constexpr long NSFileReadCorruptFileError = 259;

}  // namespace platform
