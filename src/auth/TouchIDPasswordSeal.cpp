/*
 * Encrypts and decrypts the passcode copy in a working buffer: seal turns the passcode's bytes
 * into the sealed form, and both unseal calls go through open, differing in the key they accept. A
 * failure comes back as nothing, never as partial data.
 */
#include "auth/TouchIDPasswordSeal.h"

#include "crypto/NSMutableData+Crypto.h"
#include "crypto/OpenSSLCipher.h"

namespace kestrin {
namespace {

// Decryption works in place, so it runs on a copy and the caller's sealed bytes stay unchanged.
std::optional<SecureBytes> open(const platform::Bytes& sealed, std::span<const uint8_t> key) {
    if (sealed.empty()) return std::nullopt;
    platform::Bytes data = sealed;
    if (!Crypto::decryptWithBinaryKey(data, key)) {
        secureZero(data.data(), data.size());
        return std::nullopt;
    }
    SecureBytes passcode = SecureBytes::adopt(std::move(data));
    if (passcode.empty()) return std::nullopt;
    return passcode;
}

}  // namespace

std::optional<SecureBytes> TouchIDPasswordSeal::newKey() {
    SecureBytes key(kKeySize);
    if (!openssl::randomBytes(key.mutableSpan())) return std::nullopt;
    return key;
}

std::optional<platform::Bytes> TouchIDPasswordSeal::seal(const std::string& passcode, std::span<const uint8_t> key) {
    if (passcode.empty() || key.size() != kKeySize) return std::nullopt;
    platform::Bytes data(passcode.begin(), passcode.end());
    if (!Crypto::encryptWithBinaryKey(data, key)) {
        // The buffer started as the readable passcode, so it is wiped before it is freed.
        secureZero(data.data(), data.size());
        return std::nullopt;
    }
    return data;
}

std::optional<SecureBytes> TouchIDPasswordSeal::unseal(const platform::Bytes& sealed, std::span<const uint8_t> key) {
    if (key.size() != kKeySize) return std::nullopt;
    return open(sealed, key);
}

std::optional<SecureBytes> TouchIDPasswordSeal::unsealOlderForm(const platform::Bytes& sealed,
                                                                const std::string& deviceID) {
    // The length is not held to kKeySize here, since the older key is as long as the identifier.
    if (deviceID.empty()) return std::nullopt;
    const auto* bytes = reinterpret_cast<const uint8_t*>(deviceID.data());
    return open(sealed, std::span<const uint8_t>(bytes, deviceID.size()));
}

}  // namespace kestrin
