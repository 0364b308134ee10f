/*
 * Keeps key bytes in one exactly sized heap array and clears it before it is freed. Constructors
 * copy into a new array, moves hand the array over, and wipe() is the shared end of destruction
 * and assignment. An empty holder has a null pointer and size 0, and the two must change together.
 */
#include "crypto/SecureBytes.h"

#include <cstring>

#include <openssl/crypto.h>

namespace kestrin {

void secureZero(void* data, std::size_t size) {
    if (data && size) OPENSSL_cleanse(data, size);
}

SecureBytes::SecureBytes(std::size_t size) {
    if (size == 0) return;
    bytes_ = std::make_unique<uint8_t[]>(size);  // value-initialised: zeros
    size_ = size;
}

SecureBytes::SecureBytes(std::span<const uint8_t> bytes) : SecureBytes(bytes.size()) {
    if (size_) std::memcpy(bytes_.get(), bytes.data(), size_);
}

SecureBytes SecureBytes::fromString(std::string_view text) {
    return SecureBytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

SecureBytes SecureBytes::adopt(platform::Bytes&& bytes) {
    // A copy, because a vector cannot give up its buffer; the source is zeroed only once the copy
    // exists.
    SecureBytes result{std::span<const uint8_t>(bytes)};
    secureZero(bytes.data(), bytes.size());
    bytes.clear();
    bytes.shrink_to_fit();
    return result;
}

SecureBytes::SecureBytes(const SecureBytes& other) : SecureBytes(other.span()) {}

SecureBytes& SecureBytes::operator=(const SecureBytes& other) {
    if (this != &other) {
        // Copied first, so a failed allocation leaves the old bytes in place.
        SecureBytes copy(other);
        *this = std::move(copy);
    }
    return *this;
}

SecureBytes::SecureBytes(SecureBytes&& other) noexcept
    : bytes_(std::move(other.bytes_)), size_(other.size_) {
    // Moving the pointer nulls it but leaves the size, which would otherwise describe bytes no
    // longer held.
    other.size_ = 0;
}

SecureBytes& SecureBytes::operator=(SecureBytes&& other) noexcept {
    if (this != &other) {
        // Must come before the pointer is replaced, which would free the old array uncleared.
        wipe();
        bytes_ = std::move(other.bytes_);
        size_ = other.size_;
        other.size_ = 0;
    }
    return *this;
}

SecureBytes::~SecureBytes() { wipe(); }

std::string SecureBytes::toString() const {
    return std::string(reinterpret_cast<const char*>(bytes_.get()), size_);
}

void SecureBytes::wipe() {
    secureZero(bytes_.get(), size_);
    bytes_.reset();
    size_ = 0;
}

bool operator==(const SecureBytes& a, const SecureBytes& b) {
    if (a.size_ != b.size_) return false;
    if (a.size_ == 0) return true;
    return CRYPTO_memcmp(a.bytes_.get(), b.bytes_.get(), a.size_) == 0;
}

}  // namespace kestrin
