#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kestrin {

// 0 encrypts, 1 decrypts: the values the cipher operations take.
enum class CipherOperation : int { Encrypt = 0, Decrypt = 1 };

// AES-256-CBC behind a narrow interface. This file's source is the only place
// where the crypto library appears (besides the wiping of SecureBytes), so it
// can be audited and swapped. Not copyable: it owns the library's context.
class OpenSSLCipher {
public:
    static constexpr std::size_t kKeySize = 32;
    static constexpr std::size_t kBlockSize = 16;

    OpenSSLCipher();
    ~OpenSSLCipher();
    OpenSSLCipher(const OpenSSLCipher&) = delete;
    OpenSSLCipher& operator=(const OpenSSLCipher&) = delete;

    // Starts a pass with a 32-byte key and a 16-byte initialisation vector
    // (null: 16 zero bytes), with or without PKCS#7 padding. May be called
    // again to start a new pass on the same object.
    [[nodiscard]] bool init(CipherOperation operation, std::span<const uint8_t, kKeySize> key,
                            const uint8_t* iv, bool padding);
    // Sets a 32-byte key for block-by-block use: AES-256 on whole 16-byte
    // blocks, each on its own (no chaining, no padding), so that process needs
    // no restart between inputs; chaining is then the caller's to do.
    [[nodiscard]] bool initBlocks(CipherOperation operation, std::span<const uint8_t, kKeySize> key);
    // Feeds `length` bytes and writes what the pass can give so far to `out`,
    // which needs room for length + kBlockSize bytes. `in` and `out` may be the
    // same pointer but must not overlap otherwise.
    [[nodiscard]] bool process(const uint8_t* in, std::size_t length, uint8_t* out,
                               std::size_t* outLength);
    // Ends the pass: writes at most kBlockSize bytes to `out`. Answers false
    // for bad padding or, without padding, for a length that is not whole blocks.
    [[nodiscard]] bool finish(uint8_t* out, std::size_t* outLength);
    // The library's text for its last failure (for logs; never holds secrets).
    std::string errorString() const;

private:
    void* context_;  // EVP_CIPHER_CTX, kept opaque so the header does not pull in the library
};

// One-shot digests, random bytes and the SHA-1 block function, from the same library.
namespace openssl {

// Loads the library's configuration, the cipher and digest most operations
// use and the random source, which the first of them would otherwise do.
// Safe to call from any thread, at the same time as any operation.
void prepare();

std::array<uint8_t, 32> sha256(std::span<const uint8_t> bytes);
std::array<uint8_t, 16> md5(std::span<const uint8_t> bytes);
// Fills the span from the cryptographic random source; false when it is not seeded.
[[nodiscard]] bool randomBytes(std::span<uint8_t> out);
// Runs the SHA-1 compression function over one 64-byte block, updating the
// five state words in place (no padding, no length: the caller frames blocks).
void sha1Compress(uint32_t state[5], const uint8_t block[64]);

std::array<uint8_t, 48> sha384(std::span<const uint8_t> bytes);
std::array<uint8_t, 64> sha512(std::span<const uint8_t> bytes);
// AES-128-CBC over whole 16-byte blocks, no padding, into `out` (room for
// in.size() bytes); false when the input is not whole blocks.
[[nodiscard]] bool aes128CbcEncryptBlocks(std::span<const uint8_t, 16> key, std::span<const uint8_t, 16> iv,
                                          std::span<const uint8_t> in, uint8_t* out);

// X25519 and the authenticated cipher of sealed boxes (SealedBox).
// A new private key from the random source and its public key.
[[nodiscard]] bool x25519KeyPair(std::span<uint8_t, 32> privateKey, std::span<uint8_t, 32> publicKey);
// The public key of a private key.
[[nodiscard]] bool x25519PublicKey(std::span<const uint8_t, 32> privateKey, std::span<uint8_t, 32> publicKey);
// The shared secret of a private key and a peer's public key; false for a
// peer key that gives the all-zero secret.
[[nodiscard]] bool x25519(std::span<const uint8_t, 32> privateKey, std::span<const uint8_t, 32> peerPublicKey,
                          std::span<uint8_t, 32> shared);
// PBKDF2 with HMAC-SHA256 into `out`; false when the library refuses (no
// positive iteration count, an empty output).
[[nodiscard]] bool pbkdf2HmacSha256(std::span<const uint8_t> password, std::span<const uint8_t> salt, int iterations,
                                    std::span<uint8_t> out);
// HKDF with SHA-256 (extract and expand) into `out`.
[[nodiscard]] bool hkdfSha256(std::span<const uint8_t> secret, std::span<const uint8_t> salt,
                              std::span<const uint8_t> info, std::span<uint8_t> out);
// AES-256-GCM: `out` has room for plain.size() bytes; the 16-byte tag is written apart.
[[nodiscard]] bool aes256GcmSeal(std::span<const uint8_t, 32> key, std::span<const uint8_t, 12> nonce,
                                 std::span<const uint8_t> aad, std::span<const uint8_t> plain, uint8_t* out,
                                 std::span<uint8_t, 16> tag);
// False, with `out` to be discarded, when the tag does not match.
[[nodiscard]] bool aes256GcmOpen(std::span<const uint8_t, 32> key, std::span<const uint8_t, 12> nonce,
                                 std::span<const uint8_t> aad, std::span<const uint8_t> sealed,
                                 std::span<const uint8_t, 16> tag, uint8_t* out);

}  // namespace openssl

}  // namespace kestrin
