/*
 * Turns zip entry bytes into cipher text and back with a key-driven XOR stream. The password steps
 * the keys first, then the twelve header bytes, then the data. The order matters, since each
 * stream byte depends on every clear byte before it.
 */
#include "store/TraditionalZipCipher.h"

#include <zlib.h>

#include "crypto/OpenSSLCipher.h"
#include "crypto/SecureBytes.h"

namespace kestrin {

namespace {

// One step of the CRC-32 register, the cipher's mixing function.
inline uint32_t crcStep(uint32_t value, uint8_t byte) {
    static const z_crc_t* table = get_crc_table();
    return static_cast<uint32_t>(table[(value ^ byte) & 0xff]) ^ (value >> 8);
}

}  // namespace

TraditionalZipCipher::TraditionalZipCipher(std::string_view password) : keys_{0x12345678, 0x23456789, 0x34567890} {
    for (const char c : password) update(static_cast<uint8_t>(c));
}

TraditionalZipCipher::~TraditionalZipCipher() {
    secureZero(keys_, sizeof(keys_));
}

void TraditionalZipCipher::update(uint8_t clear) {
    keys_[0] = crcStep(keys_[0], clear);
    keys_[1] = (keys_[1] + (keys_[0] & 0xff)) * 134775813u + 1u;
    keys_[2] = crcStep(keys_[2], static_cast<uint8_t>(keys_[1] >> 24));
}

uint8_t TraditionalZipCipher::streamByte() const {
    // The product of two 16-bit values fits in 32 bits. With keys_[2] at 0x34567890, temp is
    // 0x7892 and the stream byte 0xab.
    const uint32_t temp = (keys_[2] & 0xffff) | 2u;
    return static_cast<uint8_t>((temp * (temp ^ 1u)) >> 8);
}

void TraditionalZipCipher::encrypt(std::span<uint8_t> bytes) {
    for (auto& byte : bytes) {
        // Kept because the next line overwrites it, and the keys step on clear bytes in both
        // directions.
        const uint8_t clear = byte;
        byte = clear ^ streamByte();
        update(clear);
    }
}

void TraditionalZipCipher::decrypt(std::span<uint8_t> bytes) {
    for (auto& byte : bytes) {
        const uint8_t clear = byte ^ streamByte();
        byte = clear;
        update(clear);
    }
}

bool TraditionalZipCipher::makeHeader(uint32_t crc, std::array<uint8_t, kHeaderSize>& header) {
    if (!openssl::randomBytes(std::span<uint8_t>(header.data(), kHeaderSize - 1))) return false;
    // A CRC of 0xA1B2C3D4 gives 0xA1 here.
    header[kHeaderSize - 1] = static_cast<uint8_t>(crc >> 24);
    encrypt(header);
    return true;
}

}  // namespace kestrin
