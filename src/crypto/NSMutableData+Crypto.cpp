/*
 * Encrypts and decrypts buffers in place under binary, device or text keys. Binary and text keys,
 * and device encryption, all end in doCipherWithBinaryKey, which forms a 32-byte key and runs the
 * chunked cipher. Device decryption instead goes to the key factory, so both routes must form the
 * same cipher key from a data key or stored values become unreadable.
 */
#include "crypto/NSMutableData+Crypto.h"

#include <algorithm>
#include <cstring>

#include "crypto/ChunkedCipher.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/SecureBytes.h"
#include "platform/log/DDLog.h"

namespace kestrin::Crypto {

bool doCipherWithBinaryKey(platform::Bytes& data, std::span<const uint8_t> key, CipherOperation operation) {
    // Must start as zeros, because formatDataKey writes only the bytes it is given: a 5-byte key
    // leaves bytes 5 to 31 as they were.
    SecureBytes formed(OpenSSLCipher::kKeySize);
    formatDataKey(key, std::span<uint8_t, 32>(formed.data(), 32));
    bool ok = chunked::cipherInPlace<OpenSSLCipher>(data, std::span<const uint8_t, 32>(formed.data(), 32), operation);
    // Only encryption failures are logged; a failed decryption is an ordinary result of trying a
    // wrong key and is left to the caller.
    if (!ok && operation == CipherOperation::Encrypt) DDLogError("Failed CCCryptorUpdate: {}", -1);
    return ok;
}

bool encryptWithBinaryKey(platform::Bytes& data, std::span<const uint8_t> key) {
    return doCipherWithBinaryKey(data, key, CipherOperation::Encrypt);
}

bool decryptWithBinaryKey(platform::Bytes& data, std::span<const uint8_t> key) {
    return doCipherWithBinaryKey(data, key, CipherOperation::Decrypt);
}

// A 36-byte key gives a count of 32: bytes 0 to 31 are copied, byte 0 is then zeroed and bytes 32
// to 35 play no part. A key of exactly 32 bytes passes unchanged.
void formatDataKey(std::span<const uint8_t> key, std::span<uint8_t, 32> out) {
    std::size_t count = std::min<std::size_t>(key.size(), out.size());
    // An empty span may hold a null pointer, which memcpy must not receive even for a length of
    // zero.
    if (count) std::memcpy(out.data(), key.data(), count);
    // Keys longer than 32 bytes (the device identifier's 36, a text digest's
    // 64) lose their first byte: the keys of stored data were formed this way.
    if (key.size() > out.size()) out[0] = 0;
}

namespace {

bool cipherWithDevice(platform::Bytes& data, const std::optional<std::string>& deviceID, CipherOperation operation,
                      const DataKeyFactory& keys) {
    if (!deviceID) return true;
    std::optional<SecureBytes> key = keys.getDataKeyForDevice(*deviceID);
    // A missing key has to be reported as failure, or the caller would take clear data for
    // encrypted.
    if (!key) return false;
    return doCipherWithBinaryKey(data, key->span(), operation);
}

// The span borrows the text's storage and is valid only while that text lives.
std::span<const uint8_t> textBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

bool encrypWithDeviceIDIfNecessary(platform::Bytes& data, const std::optional<std::string>& deviceID,
                                   const DataKeyFactory& keys) {
    return cipherWithDevice(data, deviceID, CipherOperation::Encrypt, keys);
}

bool decryptWithDeviceIDIfNecessary(platform::Bytes& data, const std::optional<std::string>& deviceID,
                                    const DataKeyFactory& keys) {
    // Repeated here because this path does not pass through cipherWithDevice; a value stored
    // without a device is already clear.
    if (!deviceID) return true;
    // The key factory keeps each device's cipher prepared: stored values are
    // decrypted by the thousand (titles and fields of a search).
    return keys.decryptWithDataKeyForDevice(data, *deviceID);
}

bool DEPRECATED_doCipher(platform::Bytes& data, std::string_view key, CipherOperation operation) {
    return doCipherWithBinaryKey(data, textBytes(key), operation);
}

bool DEPRECATED_encryptWithKey(platform::Bytes& data, std::string_view key) {
    return DEPRECATED_doCipher(data, key, CipherOperation::Encrypt);
}

bool DEPRECATED_decryptWithKey(platform::Bytes& data, std::string_view key) {
    return DEPRECATED_doCipher(data, key, CipherOperation::Decrypt);
}

}  // namespace kestrin::Crypto
