/*
 * Moves a value from one key to another on a private copy, so the caller's buffer survives a
 * failure in either step.
 */
#include "crypto/NSData+Encryption.h"

#include "crypto/NSMutableData+Crypto.h"
#include "crypto/SecureBytes.h"

namespace kestrin::Encryption {

std::optional<platform::Bytes> reencryptDataWithOldKey(const platform::Bytes& data,
                                                      std::optional<std::span<const uint8_t>> oldKey,
                                                      std::span<const uint8_t> newKey) {
    if (data.empty()) return std::nullopt;
    platform::Bytes copy;
    copy.reserve(data.size() + 16);  // the encryption's padding fits without a reallocation
    copy.assign(data.begin(), data.end());
    // A failed decryption leaves the copy as it came in, still encrypted, so no wipe is needed
    // here. Without an old key the test is skipped and the bytes go straight to encryption.
    if (oldKey && !Crypto::decryptWithBinaryKey(copy, *oldKey)) return std::nullopt;
    bool encrypted = Crypto::encryptWithBinaryKey(copy, newKey);
    if (!encrypted) {
        // The clear intermediate must not outlive the failed call.
        wipeMemory(copy);
        return std::nullopt;
    }
    return copy;
}

void wipeMemory(platform::Bytes& data) { secureZero(data.data(), data.size()); }

}  // namespace kestrin::Encryption
