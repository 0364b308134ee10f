#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "crypto/OpenSSLCipher.h"
#include "platform/foundation/Error.h"

namespace kestrin {

// The streaming form of the buffer cipher: a file of any size is encrypted or
// decrypted into another file (or over itself) with the same bytes on disk as
// the in-place cipher gives for its content, holding only two 256 KiB chunks
// in memory. The result is written to a temporary file beside the destination
// and renamed over it, with owner-only access, so a failure (I/O, a wrong key
// or corrupted data: bad padding) leaves the destination as it was. I/O
// failures answer NSPOSIXErrorDomain errors with errno; a decryption that fails
// answers EBADMSG.
class FileCipher {
public:
    static bool cipherFileAtPath(const std::filesystem::path& from, const std::filesystem::path& to,
                                 std::span<const uint8_t> key, CipherOperation operation, platform::Error* error);
    static bool encryptFileAtPath(const std::filesystem::path& from, const std::filesystem::path& to,
                                  std::span<const uint8_t> key, platform::Error* error);
    static bool decryptFileAtPath(const std::filesystem::path& from, const std::filesystem::path& to,
                                  std::span<const uint8_t> key, platform::Error* error);
};

}  // namespace kestrin
