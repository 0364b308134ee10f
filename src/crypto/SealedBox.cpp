/*
 * Seals and opens byte strings with AES-256-GCM in two forms, which differ in where the key input
 * comes from and what the header holds. Sealing derives a key through boxKey, builds the header
 * and hands both to sealAfterHeader. Opening checks length and mark, derives the same key from the
 * header's fields and ends in openAfterHeader. Nothing is kept between calls, so each opener must
 * mirror its sealer's field order, salt and info exactly. A step that fails ends the operation
 * with nullopt.
 */
#include "crypto/SealedBox.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "crypto/OpenSSLCipher.h"

namespace kestrin {
namespace {

// The marks differ so that each opener refuses the other form. Their 4 bytes are counted in the
// overhead constants of the class, so a longer mark needs those changed too.
constexpr std::array<uint8_t, 4> kPublicMagic{'K', 'S', 'B', '1'};
constexpr std::array<uint8_t, 4> kSecretMagic{'K', 'S', 'K', '1'};
constexpr std::size_t kBoxNonceSize = 12;
constexpr std::size_t kBoxTagSize = 16;
constexpr std::size_t kBoxSaltSize = 16;
// Part of the key derivation: the two texts keep the forms' keys apart even for equal secrets and
// salts. Editing either one makes boxes already sealed with it impossible to open.
constexpr std::string_view kPublicBoxInfo = "kestrin sealed box v1";
constexpr std::string_view kSecretBoxInfo = "kestrin secret box v1";

bool startsWithMark(std::span<const uint8_t> bytes, const std::array<uint8_t, 4>& magic) {
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// The cipher key of a box: HKDF of the secret, with the context appended to the info.
bool boxKey(std::span<const uint8_t> secret, std::span<const uint8_t> salt, std::string_view info,
            std::span<const uint8_t> context, SecureBytes& key) {
    // The info bytes come first and the context follows directly: a 4-byte context after the 21
    // bytes of kPublicBoxInfo gives 25. A different context therefore gives a different key, and
    // the tag check then fails.
    SecureBytes fullInfo(info.size() + context.size());
    std::memcpy(fullInfo.data(), info.data(), info.size());
    // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!context.empty()) std::memcpy(fullInfo.data() + info.size(), context.data(), context.size());
    // Fixes the size that both helpers below rely on when they view the key as a span of exactly
    // kKeySize bytes.
    key = SecureBytes(SealedBox::kKeySize);
    return openssl::hkdfSha256(secret, salt, fullInfo.span(), key.mutableSpan());
}

// Ciphertext and tag after a header that is also the authenticated data.
std::optional<platform::Bytes> sealAfterHeader(platform::Bytes header, const SecureBytes& key,
                                               std::span<const uint8_t> plain) {
    std::array<uint8_t, kBoxNonceSize> nonce{};
    if (!openssl::randomBytes(nonce)) return std::nullopt;
    platform::Bytes out = std::move(header);
    // Taken before the nonce is appended, so the authenticated data is the header alone. The nonce
    // needs no place in it, since GCM's tag already depends on it.
    const std::size_t aadSize = out.size();
    out.insert(out.end(), nonce.begin(), nonce.end());
    const std::size_t bodyAt = out.size();
    // The full size is set before any pointer into the buffer is taken, so no later growth can
    // move it under the cipher. Sealing 5 bytes to a public key gives 36 header + 12 nonce + 5 +
    // 16 tag = 69 bytes.
    out.resize(bodyAt + plain.size() + kBoxTagSize);
    std::array<uint8_t, kBoxTagSize> tag{};
    const std::span<const uint8_t, SealedBox::kKeySize> cipherKey(key.data(), SealedBox::kKeySize);
    if (!openssl::aes256GcmSeal(cipherKey, nonce, std::span<const uint8_t>(out.data(), aadSize), plain,
                                out.data() + bodyAt, tag))
        return std::nullopt;
    std::copy(tag.begin(), tag.end(), out.begin() + static_cast<std::ptrdiff_t>(bodyAt + plain.size()));
    return out;
}

std::optional<SecureBytes> openAfterHeader(std::span<const uint8_t> sealed, std::size_t headerSize,
                                           const SecureBytes& key) {
    // Keeps the subtraction for bodySize from wrapping around. Equality is allowed: it is a box of
    // empty plaintext.
    if (sealed.size() < headerSize + kBoxNonceSize + kBoxTagSize) return std::nullopt;
    const std::span<const uint8_t, kBoxNonceSize> nonce(sealed.data() + headerSize, kBoxNonceSize);
    const std::size_t bodyAt = headerSize + kBoxNonceSize;
    // What remains between nonce and tag: for a 69-byte public box, bodyAt is 48 and bodySize is
    // 69 - 48 - 16 = 5.
    const std::size_t bodySize = sealed.size() - bodyAt - kBoxTagSize;
    const std::span<const uint8_t, kBoxTagSize> tag(sealed.data() + bodyAt + bodySize, kBoxTagSize);
    // Whatever the cipher wrote here before the tag was found wrong is wiped by the destructor on
    // the failure return.
    SecureBytes plain(bodySize);
    const std::span<const uint8_t, SealedBox::kKeySize> cipherKey(key.data(), SealedBox::kKeySize);
    if (!openssl::aes256GcmOpen(cipherKey, nonce, sealed.first(headerSize), sealed.subspan(bodyAt, bodySize), tag,
                                plain.data()))
        return std::nullopt;
    return plain;
}

}  // namespace

std::optional<SealedBox::KeyPair> SealedBox::newKeyPair() {
    KeyPair pair{SecureBytes(kKeySize), platform::Bytes(kKeySize)};
    if (!openssl::x25519KeyPair(std::span<uint8_t, kKeySize>(pair.privateKey.data(), kKeySize),
                                std::span<uint8_t, kKeySize>(pair.publicKey.data(), kKeySize)))
        return std::nullopt;
    return pair;
}

std::optional<platform::Bytes> SealedBox::publicKeyOf(std::span<const uint8_t> privateKey) {
    if (privateKey.size() != kKeySize) return std::nullopt;
    platform::Bytes publicKey(kKeySize);
    if (!openssl::x25519PublicKey(std::span<const uint8_t, kKeySize>(privateKey.data(), kKeySize),
                                  std::span<uint8_t, kKeySize>(publicKey.data(), kKeySize)))
        return std::nullopt;
    return publicKey;
}

std::optional<platform::Bytes> SealedBox::seal(std::span<const uint8_t> plain, std::span<const uint8_t> publicKey,
                                               std::span<const uint8_t> context) {
    if (publicKey.size() != kKeySize) return std::nullopt;
    // A new pair for each box, so two boxes to the same recipient get different keys. Its private
    // half is wiped on return and its public half travels in the header.
    auto ephemeral = newKeyPair();
    if (!ephemeral) return std::nullopt;
    SecureBytes shared(kKeySize);
    if (!openssl::x25519(std::span<const uint8_t, kKeySize>(ephemeral->privateKey.data(), kKeySize),
                         std::span<const uint8_t, kKeySize>(publicKey.data(), kKeySize),
                         std::span<uint8_t, kKeySize>(shared.data(), kKeySize)))
        return std::nullopt;
    // Ephemeral key first, then the recipient's; open() has to rebuild the salt in this order.
    platform::Bytes salt(ephemeral->publicKey);
    salt.insert(salt.end(), publicKey.begin(), publicKey.end());
    SecureBytes key;
    if (!boxKey(shared.span(), salt, kPublicBoxInfo, context, key)) return std::nullopt;
    platform::Bytes header(kPublicMagic.begin(), kPublicMagic.end());
    header.insert(header.end(), ephemeral->publicKey.begin(), ephemeral->publicKey.end());
    return sealAfterHeader(std::move(header), key, plain);
}

std::optional<SecureBytes> SealedBox::open(std::span<const uint8_t> sealed, std::span<const uint8_t> privateKey,
                                           std::span<const uint8_t> context) {
    constexpr std::size_t headerSize = kPublicMagic.size() + kKeySize;
    // The length test also covers the reads at fixed offsets below, such as the ephemeral key in
    // bytes 4 to 35.
    if (privateKey.size() != kKeySize || sealed.size() < kPublicOverhead || !hasSealedForm(sealed))
        return std::nullopt;
    // The recipient's public key is not stored in the box, so it is computed again for the salt.
    const auto ownPublic = publicKeyOf(privateKey);
    if (!ownPublic) return std::nullopt;
    const std::span<const uint8_t, kKeySize> ephemeralPublic(sealed.data() + kPublicMagic.size(), kKeySize);
    SecureBytes shared(kKeySize);
    if (!openssl::x25519(std::span<const uint8_t, kKeySize>(privateKey.data(), kKeySize), ephemeralPublic,
                         std::span<uint8_t, kKeySize>(shared.data(), kKeySize)))
        return std::nullopt;
    platform::Bytes salt(ephemeralPublic.begin(), ephemeralPublic.end());
    salt.insert(salt.end(), ownPublic->begin(), ownPublic->end());
    SecureBytes key;
    if (!boxKey(shared.span(), salt, kPublicBoxInfo, context, key)) return std::nullopt;
    return openAfterHeader(sealed, headerSize, key);
}

// Looks at the mark alone, so the 4 bytes "KSB1" by themselves answer true although open() refuses
// them.
bool SealedBox::hasSealedForm(std::span<const uint8_t> bytes) { return startsWithMark(bytes, kPublicMagic); }

std::optional<platform::Bytes> SealedBox::sealWithSecret(std::span<const uint8_t> plain,
                                                         std::span<const uint8_t> secret,
                                                         std::span<const uint8_t> context) {
    if (secret.empty()) return std::nullopt;
    // Stored in the header, so one secret can seal many boxes, each under its own key.
    std::array<uint8_t, kBoxSaltSize> salt{};
    if (!openssl::randomBytes(salt)) return std::nullopt;
    SecureBytes key;
    if (!boxKey(secret, salt, kSecretBoxInfo, context, key)) return std::nullopt;
    platform::Bytes header(kSecretMagic.begin(), kSecretMagic.end());
    header.insert(header.end(), salt.begin(), salt.end());
    return sealAfterHeader(std::move(header), key, plain);
}

std::optional<SecureBytes> SealedBox::openWithSecret(std::span<const uint8_t> sealed, std::span<const uint8_t> secret,
                                                     std::span<const uint8_t> context) {
    constexpr std::size_t headerSize = kSecretMagic.size() + kBoxSaltSize;
    // At least 48 bytes here means that the salt, bytes 4 to 19, is there to be read.
    if (secret.empty() || sealed.size() < kSecretOverhead || !startsWithMark(sealed, kSecretMagic)) return std::nullopt;
    SecureBytes key;
    if (!boxKey(secret, sealed.subspan(kSecretMagic.size(), kBoxSaltSize), kSecretBoxInfo, context, key))
        return std::nullopt;
    return openAfterHeader(sealed, headerSize, key);
}

}  // namespace kestrin
