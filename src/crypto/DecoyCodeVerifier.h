#pragma once

#include <optional>
#include <string>

namespace kestrin {

// The decoy code, kept only as a salted PBKDF2 verifier under the standard
// user default "Password" (a dictionary: "salt", "iterations", "verifier"):
// a typed code can be tested, the code itself is never stored and cannot be
// read back. The forms of earlier versions (the code in clear under
// "FAKE_PASSWORD_CODE", or encrypted under a built-in key as the bytes of
// "Password") are read once, on the first use of this class, and replaced by
// the verifier. Thread-safe.
class DecoyCodeVerifier {
public:
    static constexpr const char* kPasswordKey = "Password";
    static constexpr const char* kLegacyClearCodeKey = "FAKE_PASSWORD_CODE";

    // Keeps the verifier of the code and flushes the defaults; nothing or the
    // empty text removes every stored form, so no code matches afterwards.
    static void setCode(const std::optional<std::string>& code);
    // Whether a code is stored.
    static bool hasCode();
    // Whether the code is the stored one; NO when none is stored or the
    // stored value is damaged.
    static bool matches(const std::optional<std::string>& code);
};

}  // namespace kestrin
