/*
 * Builds 32-byte values from random data, hex or raw bytes, and hashes, compares and prints them.
 * The three factories return nullopt rather than a partly filled value, and the destructor wipes
 * what was filled by then. Moves and destruction go through wipe, while copy assignment relies on
 * overwriting the full array.
 */
#include "backend-server/BackendSecret.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <cstring>

namespace kestrin::backend {

namespace {

// Upper-case digits give -1, so a value has just one accepted spelling.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::optional<BackendSecret> BackendSecret::random() {
    BackendSecret secret;
    if (RAND_bytes(secret.bytes_.data(), static_cast<int>(kSize)) != 1) return std::nullopt;
    return secret;
}

std::optional<BackendSecret> BackendSecret::fromHex(std::string_view text) {
    if (text.size() != kHexLength) return std::nullopt;
    BackendSecret secret;
    for (std::size_t i = 0; i < kSize; ++i) {
        const int high = hexDigit(text[2 * i]);
        const int low = hexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // The first character is the high half: "a7" gives 10 << 4 | 7 = 167, which hex turns back
        // into "a7".
        secret.bytes_[i] = static_cast<unsigned char>(high << 4 | low);
    }
    return secret;
}

std::optional<BackendSecret> BackendSecret::fromBytes(const void* data, std::size_t size) {
    if (!data || size != kSize) return std::nullopt;
    BackendSecret secret;
    std::memcpy(secret.bytes_.data(), data, kSize);
    return secret;
}

BackendSecret& BackendSecret::operator=(const BackendSecret& other) {
    bytes_ = other.bytes_;
    return *this;
}

// An array has no storage to hand over, so a move copies the bytes and must then wipe the source.
BackendSecret::BackendSecret(BackendSecret&& other) noexcept : bytes_(other.bytes_) { other.wipe(); }

BackendSecret& BackendSecret::operator=(BackendSecret&& other) noexcept {
    // Without this test a self-move would wipe the value it has to keep.
    if (this != &other) {
        bytes_ = other.bytes_;
        other.wipe();
    }
    return *this;
}

BackendSecret::~BackendSecret() { wipe(); }

// A compiler may drop a plain memset on memory that is about to be released; OPENSSL_cleanse is
// not dropped.
void BackendSecret::wipe() noexcept { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }

BackendSecret BackendSecret::digest() const {
    BackendSecret out;
    SHA256(bytes_.data(), bytes_.size(), out.bytes_.data());
    return out;
}

bool BackendSecret::equals(const BackendSecret& other) const {
    return CRYPTO_memcmp(bytes_.data(), other.bytes_.data(), kSize) == 0;
}

std::string BackendSecret::hex() const {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(kHexLength);
    for (const unsigned char byte : bytes_) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 15]);
    }
    return text;
}

}  // namespace kestrin::backend
