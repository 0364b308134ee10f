/*
 * Turns text and keys into digests, identifiers, derived keys and encrypted text on top of the
 * OpenSSL wrappers and the in-place Crypto routines. Encryption goes from text to bytes to cipher,
 * then optionally to Base64 in lines; decryption runs the other way and ends in utf8Text, which
 * accepts only valid UTF-8. Text digests stop at the first zero byte, while sha2 hashes its bytes
 * unchanged. Failures come back as nullopt, so callers must test the result before using it. The
 * one piece of shared state here is the mutex that getDeviceID holds.
 */
#include "crypto/CryptoHelper.h"

#include <algorithm>
#include <mutex>
#include <random>
#include <vector>

#include "platform/foundation/UnicodeText.h"
#include "crypto/CryptoSettings.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/DeviceIdentifier.h"
#include "crypto/NSData+Encryption.h"
#include "crypto/NSMutableData+Crypto.h"
#include "crypto/OpenSSLCipher.h"
#include "crypto/PKCS5_PBKDF2_HMAC_SHA1.h"
#include "platform/foundation/ByteCodec.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/UnicodeText.h"

namespace kestrin {

namespace {

// Without a zero byte, find gives npos and substr then keeps the whole text.
std::string_view upToFirstZero(std::string_view text) { return text.substr(0, text.find('\0')); }

std::span<const uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Takes over the decrypted bytes and wipes that buffer on both paths, so the returned string is
// the one clear copy this function leaves.
std::optional<std::string> utf8Text(platform::Bytes&& bytes) {
    if (!DataKeyFactory::isDataConsistent(bytes)) {
        Encryption::wipeMemory(bytes);
        return std::nullopt;
    }
    std::string text(bytes.begin(), bytes.end());
    Encryption::wipeMemory(bytes);
    return text;
}

}  // namespace

// The UTF-16 count is capped by the byte count, so the read stays inside the salt. A salt of "é"
// has 2 bytes but 1 code unit, so 1 byte is used; "abc" gives 3 and 3, so it is used whole.
// Changing this rule would derive different keys from the same password.
SecureBytes CryptoHelper::hmaSH1Salt(const std::string& salt, int iterationNB, const std::string& userPassword) const {
    std::size_t saltLength = std::min(platform::unicode::utf16Length(salt), salt.size());
    SecureBytes out(32);
    // A length of -1 leaves the password's end to its terminating zero, which c_str() guarantees.
    // The two 32s must match: the output buffer was sized for exactly that many bytes.
    kestrin::PKCS5_PBKDF2_HMAC_SHA1(userPassword.c_str(), -1, reinterpret_cast<const unsigned char*>(salt.data()),
                                    static_cast<int>(saltLength), iterationNB, 32, out.data());
    return out;
}

std::string CryptoHelper::sha256(std::string_view text) const {
    // The constant is appended before the cut at the first zero, so a zero inside the text drops
    // the constant too: "a", zero, "b" is hashed as just "a". Stored digests depend on this order.
    std::string composed = std::string(text) + "-" + CryptoSettings::digestConstant();
    auto digest = openssl::sha256(bytesOf(upToFirstZero(composed)));
    return platform::ByteCodec::hexEncode(digest);
}

platform::Bytes CryptoHelper::sha2(std::span<const uint8_t> bytes) {
    auto digest = openssl::sha256(bytes);
    return platform::Bytes(digest.begin(), digest.end());
}

std::string CryptoHelper::md5(std::string_view text) const {
    auto digest = openssl::md5(bytesOf(upToFirstZero(text)));
    return platform::ByteCodec::hexEncode(digest, platform::ByteCodec::HexCase::Upper);
}

std::string CryptoHelper::getUUID() {
    uint8_t bytes[16];
    if (!openssl::randomBytes(bytes)) {
        std::random_device device;  // the kernel's source, should the library's fail
        for (auto& b : bytes) b = static_cast<uint8_t>(device());
    }
    // Keeps the low four bits and forces the high ones: 0xFF becomes 0x4F, so the third group
    // starts with "4".
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4
    // Forces the top two bits to 10: 0xFF becomes 0xBF and 0x00 becomes 0x80, so the fourth group
    // starts with 8, 9, A or B.
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    std::string digits = platform::ByteCodec::hexEncode(bytes, platform::ByteCodec::HexCase::Upper);
    // The 16 bytes give 32 digits, cut at 8, 12, 16 and 20; with four hyphens that makes 36
    // characters.
    return digits.substr(0, 8) + "-" + digits.substr(8, 4) + "-" + digits.substr(12, 4) + "-" +
           digits.substr(16, 4) + "-" + digits.substr(20, 12);
}

std::string CryptoHelper::getDeviceID() {
    // Serialised so that two first callers cannot each store a different value.
    static std::mutex creation;
    std::lock_guard<std::mutex> lock(creation);
    return DeviceIdentifier::current();
}

void CryptoHelper::activateHardwareProtectionForFileAtPath(const std::filesystem::path& path) const {
    platform::NSFileManager::setProtection(path, platform::NSFileManager::Protection::Complete);
}

std::optional<platform::Bytes> CryptoHelper::encryptStringToData(std::string_view text, std::string_view key) const {
    platform::Bytes data;
    // Encryption happens in place and may lengthen the data. The 16 spare bytes let it grow that
    // far without a reallocation, which would leave clear text behind in freed memory.
    data.reserve(text.size() + 16);
    data.assign(text.begin(), text.end());
    if (!Crypto::DEPRECATED_encryptWithKey(data, key)) {
        // After a failure the buffer may still hold clear text, so it is wiped before it is
        // released.
        Encryption::wipeMemory(data);
        return std::nullopt;
    }
    return data;
}

std::optional<std::string> CryptoHelper::decryptDataToString(const platform::Bytes& data, std::string_view key) const {
    // Decryption overwrites its buffer, and the caller's data must stay as it was.
    platform::Bytes copy = data;
    if (!Crypto::DEPRECATED_decryptWithKey(copy, key)) return std::nullopt;
    return utf8Text(std::move(copy));
}

std::optional<std::string> CryptoHelper::encryptString(std::string_view text, std::string_view key) const {
    std::optional<platform::Bytes> data = encryptStringToData(text, key);
    if (!data) return std::nullopt;
    // These line breaks do no harm on the way back: both decrypting methods decode with
    // SkipForeign, which passes over them.
    return platform::ByteCodec::base64EncodeLines(*data, 64);
}

std::optional<std::string> CryptoHelper::DEPRECATED_decryptString(std::string_view base64, std::string_view key) const {
    std::optional<platform::Bytes> data = platform::ByteCodec::base64Decode(base64, platform::ByteCodec::Base64Input::SkipForeign);
    if (!data) return std::nullopt;
    return decryptDataToString(*data, key);
}

std::optional<std::string> CryptoHelper::decryptString(std::string_view base64, std::span<const uint8_t> key) const {
    std::optional<platform::Bytes> data = platform::ByteCodec::base64Decode(base64, platform::ByteCodec::Base64Input::SkipForeign);
    if (!data) return std::nullopt;
    // Works directly on the freshly decoded bytes, so no extra copy is needed as in
    // decryptDataToString.
    if (!Crypto::decryptWithBinaryKey(*data, key)) return std::nullopt;
    return utf8Text(std::move(*data));
}

std::string CryptoHelper::DEPRECATED_base64EncodeData(std::span<const uint8_t> bytes) const {
    return platform::ByteCodec::base64Encode(bytes);
}

std::optional<platform::Bytes> CryptoHelper::DEPRECATED_base64DecodeString(const std::optional<std::string>& text) const {
    if (!text) return std::nullopt;
    return platform::ByteCodec::base64Decode(*text, platform::ByteCodec::Base64Input::SkipSpaces);
}

}  // namespace kestrin
