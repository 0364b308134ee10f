/*
 * Tests sealing bytes to a public key and under a shared secret, and the refusal to open what was
 * changed. Both forms are wrapped as records of callbacks, so one test puts them through the same
 * round trips and damages. A refusal shows as an empty optional, which is what the checks look
 * for.
 */
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "crypto/SealedBox.h"
#include "platform/foundation/ByteCodec.h"
#include "tests/crypto/CryptoTestSupport.h"

namespace kestrin {
namespace {

using platform::Bytes;
using platform::ByteCodec;

Bytes hex(std::string_view text) { return ByteCodec::hexDecode(text).value(); }
// Copies the bytes out into an ordinary vector so that they can be compared with the plain text;
// an empty box content gives an empty vector.
Bytes plainOf(const SecureBytes& bytes) { return Bytes(bytes.data(), bytes.data() + bytes.size()); }

// The key pairs of the X25519 exchange vectors.
TEST(SealedBoxTest, APublicKeyIsTheOneOfThePublishedVectors) {
    EXPECT_EQ(SealedBox::publicKeyOf(hex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a")),
              hex("8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a"));
    EXPECT_EQ(SealedBox::publicKeyOf(hex("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb")),
              hex("de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f"));
    // An X25519 private key is 32 bytes, so 31 gives no public key at all.
    EXPECT_EQ(SealedBox::publicKeyOf(Bytes(31, 1)), std::nullopt);
}

// What one kind of box needs to seal and open, so that both kinds go through
// the same damages.
struct BoxKind {
    const char* name;
    // The bytes a box adds to its text, the same for a text of any length: an empty text seals to
    // exactly this many.
    std::size_t overhead;
    std::function<std::optional<Bytes>(const Bytes& plain, const Bytes& context)> seal;
    std::function<std::optional<SecureBytes>(const Bytes& sealed, const Bytes& context)> open;
    std::function<std::optional<SecureBytes>(const Bytes& sealed)> openWithOtherKey;
};

std::vector<BoxKind> boxKinds() {
    // The keys are static because the callbacks outlive this call: a lambda can use a static
    // without capturing it, while a reference to an ordinary local would dangle. They are made
    // once, so records from separate calls share them.
    static const auto pair = SealedBox::newKeyPair().value();
    static const auto other = SealedBox::newKeyPair().value();
    static const Bytes secret = test::patternBytes(32, 7);
    static const Bytes otherSecret = test::patternBytes(32, 8);
    return {
        {"to a public key", SealedBox::kPublicOverhead,
         [](const Bytes& plain, const Bytes& context) { return SealedBox::seal(plain, pair.publicKey, context); },
         [](const Bytes& sealed, const Bytes& context) { return SealedBox::open(sealed, pair.privateKey, context); },
         [](const Bytes& sealed) { return SealedBox::open(sealed, other.privateKey); }},
        {"under a secret", SealedBox::kSecretOverhead,
         [](const Bytes& plain, const Bytes& context) { return SealedBox::sealWithSecret(plain, secret, context); },
         [](const Bytes& sealed, const Bytes& context) { return SealedBox::openWithSecret(sealed, secret, context); },
         [](const Bytes& sealed) { return SealedBox::openWithSecret(sealed, otherSecret); }},
    };
}

// The round trips come before the damages for a reason: if opening failed for every input, the
// refusals further down would all pass and prove nothing.
TEST(SealedBoxTest, SealedBytesOpenToThemselvesAndToNothingOnceDamaged) {
    const Bytes context = test::bytesOf("photo");
    for (const auto& kind : boxKinds()) {
        SCOPED_TRACE(kind.name);
        for (const Bytes& plain : {Bytes{}, test::bytesOf("Code : 9753"), test::patternBytes(100000, 3)}) {
            const auto sealed = kind.seal(plain, context);
            // This has to be an ASSERT, since the next lines dereference the optional.
            ASSERT_TRUE(sealed);
            EXPECT_EQ(sealed->size(), plain.size() + kind.overhead);
            const auto opened = kind.open(*sealed, context);
            ASSERT_TRUE(opened);
            EXPECT_EQ(plainOf(*opened), plain);
            // A fresh key or salt and nonce each time: the same text never seals the same.
            EXPECT_NE(kind.seal(plain, context), sealed);
        }
        const Bytes plain = test::bytesOf("wrongPassword 9753");
        const Bytes sealed = kind.seal(plain, context).value();
        // std::search returns the end when the text does not occur, so this says that the 18 bytes
        // of the text cannot be read anywhere in the box.
        EXPECT_EQ(sealed.end(), std::search(sealed.begin(), sealed.end(), plain.begin(), plain.end()));
        // Every part of the box is covered: the mark, the key or salt, the
        // nonce, the text and the tag.
        for (std::size_t at : {std::size_t{0}, std::size_t{5}, kind.overhead - 20, kind.overhead - 16,
                               sealed.size() - 17, sealed.size() - 1}) {
            // Each round starts from the intact box, so exactly one bit is wrong at a time and no
            // earlier damage can explain the refusal.
            Bytes damaged = sealed;
            damaged[at] ^= 0x01;
            EXPECT_FALSE(kind.open(damaged, context)) << "byte " << at;
        }
        EXPECT_FALSE(kind.open(Bytes(sealed.begin(), sealed.end() - 1), context));
        EXPECT_FALSE(kind.open(Bytes(sealed.begin(), sealed.begin() + 20), context));
        EXPECT_FALSE(kind.open(Bytes{}, context));
        // The key and the bytes are right here and only the context differs, so the context must
        // be bound into the box when it is sealed.
        EXPECT_FALSE(kind.open(sealed, test::bytesOf("thumbnail")));  // another file's role
        EXPECT_FALSE(kind.openWithOtherKey(sealed));
    }
}

TEST(SealedBoxTest, KeysThatCannotSealAreRefused) {
    const Bytes plain = test::bytesOf("x");
    // One byte short of an X25519 key, so the length alone rules it out; the key after it has the
    // right length.
    EXPECT_FALSE(SealedBox::seal(plain, Bytes(31, 9)));
    // A public key of low order would give every sealer the same secret.
    EXPECT_FALSE(SealedBox::seal(plain, Bytes(32, 0)));
    EXPECT_FALSE(SealedBox::sealWithSecret(plain, Bytes{}));
    const auto pair = SealedBox::newKeyPair().value();
    const Bytes sealed = SealedBox::seal(plain, pair.publicKey).value();
    EXPECT_TRUE(SealedBox::hasSealedForm(sealed));
    // The check takes no key, so it can tell the form of a box from other content, such as XML
    // text, but not whether the box will open.
    EXPECT_FALSE(SealedBox::hasSealedForm(test::bytesOf("<?xml version")));
    EXPECT_FALSE(SealedBox::open(sealed, Bytes(31, 9)));
}

}  // namespace
}  // namespace kestrin
