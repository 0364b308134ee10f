#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/foundation/Bytes.h"

namespace kestrin {

// Bytes of key material. The holder owns its storage, never grows it in place
// (so no stale copy is left in a released allocation) and overwrites it with
// zeros before it is released: on destruction, on assignment and on wipe().
class SecureBytes {
public:
    SecureBytes() = default;
    // `size` zero bytes.
    explicit SecureBytes(std::size_t size);
    // A copy of the given bytes.
    explicit SecureBytes(std::span<const uint8_t> bytes);
    // A copy of the text's bytes (no terminating zero).
    static SecureBytes fromString(std::string_view text);
    // Takes the content of `bytes` and zeroes the source before it is cleared,
    // so the plain-vector copy does not outlive the call.
    static SecureBytes adopt(platform::Bytes&& bytes);

    SecureBytes(const SecureBytes& other);
    SecureBytes& operator=(const SecureBytes& other);
    // A move leaves the source empty.
    SecureBytes(SecureBytes&& other) noexcept;
    SecureBytes& operator=(SecureBytes&& other) noexcept;
    ~SecureBytes();

    uint8_t* data() { return bytes_.get(); }
    const uint8_t* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::span<const uint8_t> span() const { return {bytes_.get(), size_}; }
    std::span<uint8_t> mutableSpan() { return {bytes_.get(), size_}; }
    operator std::span<const uint8_t>() const { return span(); }

    // The bytes as text (a plain copy: the caller owns wiping it).
    std::string toString() const;
    // Zeroes the bytes and releases them; the holder is empty afterwards.
    void wipe();

    // Compares in time independent of where the bytes differ.
    friend bool operator==(const SecureBytes& a, const SecureBytes& b);

private:
    std::unique_ptr<uint8_t[]> bytes_;
    std::size_t size_ = 0;
};

// Zeroes memory in a way the compiler may not remove.
void secureZero(void* data, std::size_t size);

}  // namespace kestrin
