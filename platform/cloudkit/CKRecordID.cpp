#include "platform/cloudkit/CKRecordID.h"

#include <random>

#include "platform/foundation/ByteCodec.h"

namespace platform {

std::string CKRecordID::makeRecordName() {
    // The kernel's random source: names must not repeat across devices.
    std::random_device device;
    uint8_t bytes[16];
    for (auto& b : bytes) b = static_cast<uint8_t>(device());
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    const std::string digits = ByteCodec::hexEncode(bytes, ByteCodec::HexCase::Upper);
    return digits.substr(0, 8) + "-" + digits.substr(8, 4) + "-" + digits.substr(12, 4) + "-" +
           digits.substr(16, 4) + "-" + digits.substr(20, 12);
}

}  // namespace platform
