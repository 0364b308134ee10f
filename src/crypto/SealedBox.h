#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "crypto/SecureBytes.h"
#include "platform/foundation/Bytes.h"

namespace kestrin {

// Bytes sealed so that they can be written without the means to read them:
// to a public key (anyone holding it seals, only the private key opens), or
// under a secret key. Both forms are authenticated: a changed byte, a cut file
// or the wrong key opens to nothing, never to other bytes.
//   to a public key: "KSB1" | ephemeral X25519 public key (32) | nonce (12) |
//     AES-256-GCM ciphertext | tag (16); the cipher key is HKDF-SHA256 of the
//     X25519 secret, salted with both public keys;
//   under a secret: "KSK1" | salt (16) | nonce (12) | ciphertext | tag (16);
//     the cipher key is HKDF-SHA256 of the secret with that salt.
// Bytes that bind the sealed text to its use (a file's role) can be given as
// `context`; opening needs the same. Stateless; any thread. Key material made
// here is wiped before it is released.
class SealedBox {
public:
    static constexpr std::size_t kKeySize = 32;
    static constexpr std::size_t kPublicOverhead = 4 + 32 + 12 + 16;
    static constexpr std::size_t kSecretOverhead = 4 + 16 + 12 + 16;

    struct KeyPair {
        SecureBytes privateKey;
        platform::Bytes publicKey;
    };

    // A new X25519 pair; nothing when the random source fails.
    static std::optional<KeyPair> newKeyPair();
    // The public key of a private key; nothing for a key of the wrong size.
    static std::optional<platform::Bytes> publicKeyOf(std::span<const uint8_t> privateKey);

    // Seals to a public key; nothing for a key of the wrong size or a failure
    // of the random source.
    static std::optional<platform::Bytes> seal(std::span<const uint8_t> plain, std::span<const uint8_t> publicKey,
                                               std::span<const uint8_t> context = {});
    // Opens with the private key; nothing for bytes not of the sealed form,
    // damaged bytes or another key.
    static std::optional<SecureBytes> open(std::span<const uint8_t> sealed, std::span<const uint8_t> privateKey,
                                           std::span<const uint8_t> context = {});
    // Whether the bytes begin as bytes sealed to a public key do (they may
    // still be damaged): tells a sealed file from one written in the clear.
    static bool hasSealedForm(std::span<const uint8_t> bytes);

    // Seals under a secret key of any non-zero length; nothing without one.
    static std::optional<platform::Bytes> sealWithSecret(std::span<const uint8_t> plain,
                                                         std::span<const uint8_t> secret,
                                                         std::span<const uint8_t> context = {});
    static std::optional<SecureBytes> openWithSecret(std::span<const uint8_t> sealed, std::span<const uint8_t> secret,
                                                     std::span<const uint8_t> context = {});
};

}  // namespace kestrin
