#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "crypto/SecureBytes.h"
#include "platform/foundation/Bytes.h"

namespace kestrin {

// Digests, identifiers, key derivation and the legacy text operations. Holds
// no state: any instance (the shared one, a vault's, a temporary one) gives
// the same answers. Every operation may run on any thread.
class CryptoHelper {
public:
    // The standard user default that holds the device identifier.
    static constexpr const char* kDeviceUUIDKey = "DEVICE_UUID";

    CryptoHelper() = default;

    // 32 bytes of PBKDF2-HMAC-SHA1. Password: its UTF-8 bytes up to the first
    // zero byte. Salt: as many of its UTF-8 bytes as it has UTF-16 code units
    // (all of them for ASCII salts).
    SecureBytes hmaSH1Salt(const std::string& salt, int iterationNB, const std::string& userPassword) const;

    // SHA-256 of "<text>-<built-in UUID-form constant>", read up to its first
    // zero character, as 64 lower-case hexadecimal characters.
    std::string sha256(std::string_view text) const;
    // Plain SHA-256 of the bytes (32 bytes).
    static platform::Bytes sha2(std::span<const uint8_t> bytes);
    // MD5 of the text (up to its first zero character) as 32 upper-case
    // hexadecimal characters.
    std::string md5(std::string_view text) const;

    // A new random UUID in its 36-character upper-case form.
    static std::string getUUID();
    // The identifier of this installation: created once (under a lock, so two
    // threads asking at once get the same value), kept in the standard user
    // defaults under "DEVICE_UUID" and the same on every later call. While a
    // key file exists it is recovered, never made anew (DeviceIdentifier).
    static std::string getDeviceID();

    // Limits the file to its owner (complete protection); a failure is ignored.
    void activateHardwareProtectionForFileAtPath(const std::filesystem::path& path) const;

    // Legacy text operations (text keys, Base64 text).
    // The text's UTF-8 bytes encrypted under a text key; nullopt if the cipher fails.
    std::optional<platform::Bytes> encryptStringToData(std::string_view text, std::string_view key) const;
    // The bytes decrypted under a text key and read as UTF-8; nullopt when the
    // decryption fails or the result is not valid UTF-8.
    std::optional<std::string> decryptDataToString(const platform::Bytes& data, std::string_view key) const;
    // encryptStringToData, then Base64 in lines of 64 characters joined by CR LF.
    std::optional<std::string> encryptString(std::string_view text, std::string_view key) const;
    // Base64 (characters outside the alphabet ignored) decrypted under a text key.
    std::optional<std::string> DEPRECATED_decryptString(std::string_view base64, std::string_view key) const;
    // Base64 (characters outside the alphabet ignored) decrypted under a binary key.
    std::optional<std::string> decryptString(std::string_view base64, std::span<const uint8_t> key) const;
    // Plain Base64 without line breaks; empty bytes give the empty text.
    std::string DEPRECATED_base64EncodeData(std::span<const uint8_t> bytes) const;
    // Plain Base64 decoding: nullopt for no text, for a text that is not ASCII,
    // for a character outside the alphabet (white space and "=" are skipped)
    // and for a final group of one character; the empty text gives no bytes.
    std::optional<platform::Bytes> DEPRECATED_base64DecodeString(const std::optional<std::string>& text) const;
};

}  // namespace kestrin
