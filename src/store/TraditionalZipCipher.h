#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kestrin {

// The traditional zip encryption of password-protected entries: three 32-bit
// keys stepped by every clear byte. Each entry starts a fresh cipher and is
// preceded by a 12-byte encrypted header. The keys are wiped on release.
// Weak by today's measure; it is what standard zip tools read, and the data
// inside a backup is already encrypted on its own.
class TraditionalZipCipher {
public:
    static constexpr size_t kHeaderSize = 12;

    explicit TraditionalZipCipher(std::string_view password);
    ~TraditionalZipCipher();
    TraditionalZipCipher(const TraditionalZipCipher&) = delete;
    TraditionalZipCipher& operator=(const TraditionalZipCipher&) = delete;

    // Encrypts or decrypts the bytes in place, continuing the stream.
    void encrypt(std::span<uint8_t> bytes);
    void decrypt(std::span<uint8_t> bytes);

    // The encrypted header of an entry whose clear data has this CRC: eleven
    // random bytes and the CRC's high byte, which standard tools check.
    // False when no random bytes could be had.
    [[nodiscard]] bool makeHeader(uint32_t crc, std::array<uint8_t, kHeaderSize>& header);

private:
    void update(uint8_t clear);
    uint8_t streamByte() const;
    uint32_t keys_[3];
};

}  // namespace kestrin
