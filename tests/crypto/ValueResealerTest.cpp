// Moving sealed values from one key to another with both keys set up once:
// the result is the one the general cipher gives, and a value the old key
// does not open to text is refused with the output left alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypto/NSMutableData+Crypto.h"
#include "crypto/ValueResealer.h"
#include "tests/crypto/CryptoTestSupport.h"

namespace kestrin {
namespace {

using platform::Bytes;
using Outcome = ValueResealer::Outcome;

const Bytes kOldKey = test::bytesOf("old-key-0123456789abcdefghijklmn");
const Bytes kNewKey = test::bytesOf("new-key-0123456789abcdefghijklmn");

Bytes sealedWith(const Bytes& clear, const Bytes& key) {
    Bytes sealed = clear;
    EXPECT_TRUE(Crypto::encryptWithBinaryKey(sealed, key));
    return sealed;
}

TEST(ValueResealer, GivesWhatTheGeneralCipherGivesAtEveryLength) {
    // Text lengths around the block size and around the short-value limit
    // (sealed 4096 bytes is the last short one), and a long value.
    const std::vector<size_t> lengths = {1, 15, 16, 17, 31, 32, 47, 100, 4079, 4080, 4095, 4096, 70000};
    ValueResealer resealer(kOldKey, kNewKey);
    ASSERT_TRUE(resealer.ready());
    for (size_t length : lengths) {
        SCOPED_TRACE(length);
        Bytes clear(length);
        for (size_t i = 0; i < length; ++i) clear[i] = static_cast<uint8_t>('a' + i % 26);
        const Bytes sealed = sealedWith(clear, kOldKey);
        Bytes out;
        ASSERT_EQ(resealer.reseal(sealed, out), Outcome::Resealed);
        EXPECT_EQ(out, sealedWith(clear, kNewKey));
        Bytes opened = out;
        ASSERT_TRUE(Crypto::decryptWithBinaryKey(opened, kNewKey));
        EXPECT_EQ(opened, clear);
    }
}

TEST(ValueResealer, KeysOfAnyLengthAreFormedAsTheCipherFormsThem) {
    // A short key is zero-padded; a longer one loses its first byte.
    const std::vector<Bytes> keys = {test::bytesOf("ABC"), test::bytesOf(std::string(40, 'k')), Bytes{}};
    const Bytes clear = test::bytesOf("user@example.org");
    for (const auto& from : keys)
        for (const auto& to : keys) {
            ValueResealer resealer(from, to);
            Bytes out;
            ASSERT_EQ(resealer.reseal(sealedWith(clear, from), out), Outcome::Resealed);
            EXPECT_EQ(out, sealedWith(clear, to));
        }
}

TEST(ValueResealer, RefusesWhatTheOldKeyDoesNotOpenToText) {
    struct Case {
        const char* what;
        Bytes sealed;
        Outcome expected;
    };
    const Bytes invalidUTF8 = {0xC3, 0x28, 'a', 'b'};
    const std::vector<Case> cases = {
        {"sealed with another key", sealedWith(test::bytesOf("a value"), kNewKey), Outcome::NotOpened},
        {"a long value under another key", sealedWith(Bytes(9000, 'x'), kNewKey), Outcome::NotOpened},
        {"not whole blocks", Bytes(33, 0x41), Outcome::NotOpened},
        {"nothing", Bytes{}, Outcome::NotOpened},
        {"an empty text", sealedWith(Bytes{}, kOldKey), Outcome::NotText},
        {"bytes that are not UTF-8", sealedWith(invalidUTF8, kOldKey), Outcome::NotText},
        {"a long value that is not UTF-8", sealedWith(Bytes(5000, 0xFF), kOldKey), Outcome::NotText},
    };
    ValueResealer resealer(kOldKey, kNewKey);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes out = test::bytesOf("left alone");
        EXPECT_EQ(resealer.reseal(c.sealed, out), c.expected);
        EXPECT_EQ(out, test::bytesOf("left alone"));
    }
    // The resealer goes on after a refusal.
    Bytes out;
    EXPECT_EQ(resealer.reseal(sealedWith(test::bytesOf("next"), kOldKey), out), Outcome::Resealed);
}

}  // namespace
}  // namespace kestrin
