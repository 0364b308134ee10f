#include "crypto/CryptoHelper.h"

#include <algorithm>
#include <mutex>
#include <random>
#include <vector>

#include "common/UnicodeText.h"
#include "crypto/CryptoSettings.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/DeviceIdentifier.h"
#include "crypto/NSData+Encryption.h"
#include "crypto/NSMutableData+Crypto.h"
#include "crypto/OpenSSLCipher.h"
#include "crypto/PKCS5_PBKDF2_HMAC_SHA1.h"
#include "platform/foundation/NSFileManager.h"

namespace kestrin {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

std::string base64Encode(std::span<const uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    std::size_t rest = bytes.size() - i;
    if (rest) {
        uint32_t v = uint32_t{bytes[i]} << 16;
        if (rest == 2) v |= uint32_t{bytes[i + 1]} << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Decodes the 6-bit values collected from a text; a final group of a single
// character carries no whole byte and is refused.
std::optional<platform::Bytes> decodeValues(const std::vector<uint8_t>& values) {
    if (values.size() % 4 == 1) return std::nullopt;
    platform::Bytes out;
    out.reserve(values.size() / 4 * 3 + 2);
    uint32_t acc = 0;
    int bits = 0;
    for (uint8_t v : values) {
        acc = (acc << 6) | v;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>(acc >> bits));
        }
    }
    return out;
}

// Decoding that skips every character outside the alphabet.
std::optional<platform::Bytes> base64DecodeLenient(std::string_view text) {
    std::vector<uint8_t> values;
    values.reserve(text.size());
    for (char c : text) {
        int v = base64Value(static_cast<unsigned char>(c));
        if (v >= 0) values.push_back(static_cast<uint8_t>(v));
    }
    return decodeValues(values);
}

std::string hex(std::span<const uint8_t> bytes, bool upper) {
    static const char* lowerDigits = "0123456789abcdef";
    static const char* upperDigits = "0123456789ABCDEF";
    const char* digits = upper ? upperDigits : lowerDigits;
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::string_view upToFirstZero(std::string_view text) { return text.substr(0, text.find('\0')); }

std::span<const uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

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

std::shared_ptr<CryptoHelper> CryptoHelper::sharedInstance() {
    static std::shared_ptr<CryptoHelper> instance = std::make_shared<CryptoHelper>();
    return instance;
}

SecureBytes CryptoHelper::hmaSH1Salt(const std::string& salt, int iterationNB, const std::string& userPassword) const {
    std::size_t saltLength = std::min(unicode::utf16Length(salt), salt.size());
    SecureBytes out(32);
    kestrin::PKCS5_PBKDF2_HMAC_SHA1(userPassword.c_str(), -1, reinterpret_cast<const unsigned char*>(salt.data()),
                                    static_cast<int>(saltLength), iterationNB, 32, out.data());
    return out;
}

std::string CryptoHelper::sha256(std::string_view text) const {
    std::string composed = std::string(text) + "-" + CryptoSettings::digestConstant();
    auto digest = openssl::sha256(bytesOf(upToFirstZero(composed)));
    return hex(digest, false);
}

platform::Bytes CryptoHelper::sha2(std::span<const uint8_t> bytes) {
    auto digest = openssl::sha256(bytes);
    return platform::Bytes(digest.begin(), digest.end());
}

std::string CryptoHelper::md5(std::string_view text) const {
    auto digest = openssl::md5(bytesOf(upToFirstZero(text)));
    return hex(digest, true);
}

std::string CryptoHelper::getUUID() {
    uint8_t bytes[16];
    if (!openssl::randomBytes(bytes)) {
        std::random_device device;  // the kernel's source, should the library's fail
        for (auto& b : bytes) b = static_cast<uint8_t>(device());
    }
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    std::string digits = hex(bytes, true);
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
    data.reserve(text.size() + 16);
    data.assign(text.begin(), text.end());
    if (!Crypto::DEPRECATED_encryptWithKey(data, key)) {
        Encryption::wipeMemory(data);
        return std::nullopt;
    }
    return data;
}

std::optional<std::string> CryptoHelper::decryptDataToString(const platform::Bytes& data, std::string_view key) const {
    platform::Bytes copy = data;
    if (!Crypto::DEPRECATED_decryptWithKey(copy, key)) return std::nullopt;
    return utf8Text(std::move(copy));
}

std::optional<std::string> CryptoHelper::encryptString(std::string_view text, std::string_view key) const {
    std::optional<platform::Bytes> data = encryptStringToData(text, key);
    if (!data) return std::nullopt;
    std::string plain = base64Encode(*data);
    std::string lines;
    lines.reserve(plain.size() + plain.size() / 64 * 2);
    for (std::size_t i = 0; i < plain.size(); i += 64) {
        if (i) lines += "\r\n";
        lines.append(plain, i, 64);
    }
    return lines;
}

std::optional<std::string> CryptoHelper::DEPRECATED_decryptString(std::string_view base64, std::string_view key) const {
    std::optional<platform::Bytes> data = base64DecodeLenient(base64);
    if (!data) return std::nullopt;
    return decryptDataToString(*data, key);
}

std::optional<std::string> CryptoHelper::decryptString(std::string_view base64, std::span<const uint8_t> key) const {
    std::optional<platform::Bytes> data = base64DecodeLenient(base64);
    if (!data) return std::nullopt;
    if (!Crypto::decryptWithBinaryKey(*data, key)) return std::nullopt;
    return utf8Text(std::move(*data));
}

std::string CryptoHelper::DEPRECATED_base64EncodeData(std::span<const uint8_t> bytes) const { return base64Encode(bytes); }

std::optional<platform::Bytes> CryptoHelper::DEPRECATED_base64DecodeString(const std::optional<std::string>& text) const {
    if (!text) return std::nullopt;
    std::vector<uint8_t> values;
    values.reserve(text->size());
    for (char c : *text) {
        auto u = static_cast<unsigned char>(c);
        if (u > 127) return std::nullopt;
        if (u == '=' || u == ' ' || u == '\t' || u == '\r' || u == '\n' || u == '\f' || u == '\v') continue;
        int v = base64Value(u);
        if (v < 0) return std::nullopt;
        values.push_back(static_cast<uint8_t>(v));
    }
    return decodeValues(values);
}

}  // namespace kestrin
