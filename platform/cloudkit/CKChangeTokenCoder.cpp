/*
 * Packs a zone's incarnation and log position into a fixed layout of 28 bytes: a 4-byte mark, 16
 * raw bytes of incarnation and an 8-byte sequence, highest byte first. decode undoes encode and
 * refuses a wrong length, a wrong mark or a sequence too large for int64_t.
 */
#include "platform/cloudkit/CKChangeTokenCoder.h"

#include "platform/foundation/ByteCodec.h"

namespace platform {
namespace {

constexpr uint8_t kMagic[4] = {'K', 'C', 'T', '1'};
constexpr size_t kIncarnationBytes = 16;
constexpr size_t kTokenBytes = sizeof(kMagic) + kIncarnationBytes + 8;

}  // namespace

CKServerChangeToken CKChangeTokenCoder::encode(const Position& position) {
    Bytes bytes(kMagic, kMagic + sizeof(kMagic));
    const auto incarnation = ByteCodec::hexDecode(position.incarnation);
    Bytes raw = incarnation ? *incarnation : Bytes{};
    // Pads or cuts to exactly 16 bytes, since decode accepts just one token length.
    raw.resize(kIncarnationBytes, 0);
    bytes.insert(bytes.end(), raw.begin(), raw.end());
    const auto sequence = static_cast<uint64_t>(position.sequence);
    // A sequence of 258 ends in the bytes 1 and 2; decode rebuilds it as 1 * 256 + 2.
    for (int shift = 56; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(sequence >> shift));
    return CKServerChangeToken(std::move(bytes));
}

std::optional<CKChangeTokenCoder::Position> CKChangeTokenCoder::decode(const CKServerChangeToken& token) {
    const Bytes& bytes = token.data();
    if (bytes.size() != kTokenBytes || !std::equal(kMagic, kMagic + sizeof(kMagic), bytes.begin())) return std::nullopt;
    Position position;
    position.incarnation = ByteCodec::hexEncode(
        std::span<const uint8_t>(bytes.data() + sizeof(kMagic), kIncarnationBytes), ByteCodec::HexCase::Lower);
    uint64_t sequence = 0;
    for (size_t i = sizeof(kMagic) + kIncarnationBytes; i < kTokenBytes; ++i) sequence = (sequence << 8) | bytes[i];
    if (sequence > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
    position.sequence = static_cast<int64_t>(sequence);
    return position;
}

}  // namespace platform
