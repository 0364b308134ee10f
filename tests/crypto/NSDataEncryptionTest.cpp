#include <gtest/gtest.h>

#include "crypto/NSData+Encryption.h"
#include "crypto/NSMutableData+Crypto.h"
#include "tests/crypto/CryptoTestSupport.h"

namespace kestrin {
namespace {

using platform::Bytes;

TEST(NSDataEncryption, ReencryptsFromOneKeyToAnother) {
    const Bytes oldKey = test::bytesOf("old-key-0123456789abcdefghijklmn");
    const Bytes newKey = test::bytesOf("new-key-0123456789abcdefghijklmn");
    const Bytes plain = test::bytesOf("field value");

    EXPECT_EQ(Encryption::reencryptDataWithOldKey(Bytes{}, std::nullopt, newKey), std::nullopt);

    // No old key: clear data is simply encrypted.
    auto sealed = Encryption::reencryptDataWithOldKey(plain, std::nullopt, newKey);
    ASSERT_TRUE(sealed);
    Bytes expected = plain;
    ASSERT_TRUE(Crypto::encryptWithBinaryKey(expected, newKey));
    EXPECT_EQ(*sealed, expected);

    Bytes underOld = plain;
    ASSERT_TRUE(Crypto::encryptWithBinaryKey(underOld, oldKey));
    const Bytes receiver = underOld;
    auto moved = Encryption::reencryptDataWithOldKey(underOld, std::span<const uint8_t>(oldKey), newKey);
    ASSERT_TRUE(moved);
    EXPECT_EQ(*moved, expected);
    EXPECT_EQ(underOld, receiver);  // the receiver is not changed

    // Data the old key does not open is not wrapped a second time.
    EXPECT_EQ(Encryption::reencryptDataWithOldKey(underOld, std::span<const uint8_t>(newKey), oldKey), std::nullopt);
}

TEST(NSDataEncryption, WipeMemoryZeroesEveryByte) {
    Bytes key = test::bytesOf("key material");
    Encryption::wipeMemory(key);
    EXPECT_EQ(key, Bytes(12, 0));
}

}  // namespace
}  // namespace kestrin
