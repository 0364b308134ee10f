/*
 * Derives one PBKDF2 value from access key and salt, then hex-encodes it as the proof or hashes it
 * first for the verifier, so SHA-256 over a proof's decoded bytes gives the matching verifier.
 */
#include "sharing/SharingKeyProof.h"

#include <cstdint>

#include "crypto/OpenSSLCipher.h"
#include "crypto/SecureBytes.h"
#include "platform/foundation/ByteCodec.h"

namespace kestrin {

namespace {

using platform::ByteCodec;

std::optional<SecureBytes> proofBytes(std::string_view accessKey, std::string_view salt) {
    // Kept in a named local because the span passed below points into its characters, which must
    // outlive the call.
    const std::string proofSalt = std::string(SharingKeyProof::kSaltPrefix) + std::string(salt);
    SecureBytes password = SecureBytes::fromString(accessKey);
    SecureBytes out(SharingKeyProof::kProofBytes);
    if (!openssl::pbkdf2HmacSha256(password.span(),
                                   {reinterpret_cast<const uint8_t*>(proofSalt.data()), proofSalt.size()},
                                   SharingKeyProof::kRounds, out.mutableSpan()))
        return std::nullopt;
    return out;
}

}  // namespace

std::optional<std::string> SharingKeyProof::proof(std::string_view accessKey, std::string_view salt) {
    const auto bytes = proofBytes(accessKey, salt);
    if (!bytes) return std::nullopt;
    return ByteCodec::hexEncode(bytes->span());
}

std::optional<std::string> SharingKeyProof::verifier(std::string_view accessKey, std::string_view salt) {
    const auto bytes = proofBytes(accessKey, salt);
    if (!bytes) return std::nullopt;
    // Hashes the 32 raw bytes, not their 64-character hex text; comparing a proof with this needs
    // hex-decoding first.
    return ByteCodec::hexEncode(openssl::sha256(bytes->span()));
}

}  // namespace kestrin
