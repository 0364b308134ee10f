#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "crypto/OpenSSLCipher.h"
#include "platform/foundation/Bytes.h"

namespace kestrin {
class DataKeyFactory;
}

// In-place AES-256-CBC (zero IV, PKCS#7 padding) on a byte buffer: the result
// is the same as one-shot encryption of the whole buffer, and the only memory
// used beyond the buffer is one block (encryption grows the buffer by 1 to 16
// bytes; a caller that must avoid a reallocation reserves that much first).
// Every operation answers NO and leaves the buffer exactly as it was when the
// cipher fails, the key is missing, or a decryption's padding is bad (which is
// what a wrong key or corrupted data almost always gives).
namespace kestrin::Crypto {

// Encrypts (0) or decrypts (1) the buffer with a binary key of any length
// (formed into 32 bytes by formatDataKey; an empty key is 32 zero bytes).
[[nodiscard]] bool doCipherWithBinaryKey(platform::Bytes& data, std::span<const uint8_t> key,
                                         CipherOperation operation);
[[nodiscard]] bool encryptWithBinaryKey(platform::Bytes& data, std::span<const uint8_t> key);
[[nodiscard]] bool decryptWithBinaryKey(platform::Bytes& data, std::span<const uint8_t> key);

// The 32-byte cipher key of a binary key, into a destination the caller zeroed.
// Up to 32 bytes are copied (a shorter key is zero-padded, an empty one gives
// zeros). A longer key gives its first 32 bytes with the first byte set to
// zero: existing key files and backups depend on it.
void formatDataKey(std::span<const uint8_t> key, std::span<uint8_t, 32> out);

// With no device identifier: YES and the buffer is left clear. Otherwise the
// data key of that device held by `keys` ("RXDJ-CTH" is the built-in
// configuration key); NO and the buffer unchanged when it has none.
// Decryption of short values (up to 4 KiB) runs through the device's prepared
// cipher (DataKeyFactory::decryptWithDataKeyForDevice) and a stack buffer
// that is wiped before returning.
[[nodiscard]] bool encrypWithDeviceIDIfNecessary(platform::Bytes& data, const std::optional<std::string>& deviceID,
                                                 const DataKeyFactory& keys);
[[nodiscard]] bool decryptWithDeviceIDIfNecessary(platform::Bytes& data, const std::optional<std::string>& deviceID,
                                                  const DataKeyFactory& keys);

// Legacy text keys: the key text's UTF-8 bytes. Up to 32 bytes they are
// zero-padded (an empty text gives 32 zero bytes); a longer text gives the
// same key as formatDataKey does for those bytes (first byte zeroed), which
// is the one fixed rule every build must keep for such keys.
[[nodiscard]] bool DEPRECATED_doCipher(platform::Bytes& data, std::string_view key, CipherOperation operation);
[[nodiscard]] bool DEPRECATED_encryptWithKey(platform::Bytes& data, std::string_view key);
[[nodiscard]] bool DEPRECATED_decryptWithKey(platform::Bytes& data, std::string_view key);

}  // namespace kestrin::Crypto
