#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "crypto/SecureBytes.h"

namespace kestrin {

// The key material of a PDF encrypted with AES-256 under the standard
// security handler (revision 6): a random 32-byte file key, sealed once
// under the user password and once under the owner password, and the
// permissions block. Every string and stream of the document is encrypted
// with the file key itself (AES-256-CBC, a random IV before the data).
// Passwords are UTF-8, cut to their first 127 bytes. The file key is wiped
// when the handler goes.
class PDFSecurityHandler {
public:
    // Every permission is granted; the user password is what guards the file.
    static constexpr int32_t kPermissions = -4;
    static constexpr size_t kMaxPasswordBytes = 127;

    // Fresh key material; nothing when the random source or the cipher fails.
    static std::optional<PDFSecurityHandler> make(const std::string& userPassword, const std::string& ownerPassword);

    // The password hash of revision 6 (SHA-256, then at least 64 rounds of
    // AES-128 and SHA-2 chosen by the data); `extra` is empty for the user
    // password and the 48-byte /U value for the owner password.
    static std::array<uint8_t, 32> passwordHash(std::span<const uint8_t> password, std::span<const uint8_t> salt,
                                                std::span<const uint8_t> extra);

    const SecureBytes& fileKey() const { return fileKey_; }
    // The /Encrypt dictionary, ready to be written as an object.
    std::string encryptDictionary() const;
    // The encrypted form of a string: IV and AES-256-CBC with padding; nothing on a cipher failure.
    std::optional<std::string> encryptString(std::string_view clear) const;

private:
    PDFSecurityHandler() = default;

    SecureBytes fileKey_;
    std::array<uint8_t, 48> user_{};
    std::array<uint8_t, 48> owner_{};
    std::array<uint8_t, 32> userKey_{};
    std::array<uint8_t, 32> ownerKey_{};
    std::array<uint8_t, 16> perms_{};
};

}  // namespace kestrin
