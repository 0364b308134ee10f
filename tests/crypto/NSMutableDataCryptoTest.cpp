#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "crypto/ChunkedCipher.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/NSMutableData+Crypto.h"
#include "store/Vault.h"
#include "tests/crypto/CryptoTestSupport.h"
#include "tests/support/TestDevice.h"

namespace kestrin {
namespace {

using platform::Bytes;
using test::patternBytes;
using test::referenceCipher;

std::array<uint8_t, 32> formed(std::span<const uint8_t> key) {
    std::array<uint8_t, 32> out{};
    Crypto::formatDataKey(key, out);
    return out;
}

// Lengths around the chunk (256 KiB) and block (16) boundaries, and a few MiB.
const std::vector<std::size_t> kLengths = {0, 1, 15, 16, 17, 262143, 262144, 262145, 3 * 1024 * 1024 + 7};

TEST(NSMutableDataCrypto, InPlaceMatchesOneShotAESAndDecryptsBack) {
    const Bytes key = patternBytes(32, 99);
    for (std::size_t length : kLengths) {
        SCOPED_TRACE(length);
        const Bytes plain = patternBytes(length, static_cast<uint32_t>(length) + 3);
        Bytes data = plain;
        data.shrink_to_fit();
        ASSERT_TRUE(Crypto::encryptWithBinaryKey(data, key));
        EXPECT_EQ(data.size(), 16 * (length / 16 + 1));
        // A buffer without room for the padding grew once, to exactly the
        // padded size (not the vector's doubling).
        EXPECT_EQ(data.capacity(), data.size());
        auto expected = referenceCipher(plain, formed(key), true);
        ASSERT_TRUE(expected);
        EXPECT_EQ(data, *expected);

        ASSERT_TRUE(Crypto::decryptWithBinaryKey(data, key));
        EXPECT_EQ(data, plain);
    }
}

TEST(NSMutableDataCrypto, EmptyBufferEncryptsToOneBlockAndBack) {
    Bytes data;
    ASSERT_TRUE(Crypto::encryptWithBinaryKey(data, test::bytesOf("k")));
    EXPECT_EQ(data.size(), 16u);
    ASSERT_TRUE(Crypto::decryptWithBinaryKey(data, test::bytesOf("k")));
    EXPECT_TRUE(data.empty());
}

struct FormationCase {
    const char* name;
    std::size_t length;  // of a key whose byte i is i + 1
    bool missing;
};

TEST(NSMutableDataCrypto, KeyFormationTable) {
    const FormationCase cases[] = {
        {"no key", 0, true}, {"30 bytes", 30, false}, {"32 bytes", 32, false},
        {"36 bytes", 36, false}, {"64 bytes", 64, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes key(c.length);
        for (std::size_t i = 0; i < c.length; ++i) key[i] = static_cast<uint8_t>(i + 1);
        std::array<uint8_t, 32> expected{};
        if (c.length <= 32) {
            for (std::size_t i = 0; i < c.length; ++i) expected[i] = key[i];  // zero-padded
        } else {
            for (std::size_t i = 1; i < 32; ++i) expected[i] = key[i];  // zero, then bytes 2..32
        }
        EXPECT_EQ(formed(key), expected);

        // The cipher uses exactly that key.
        const Bytes plain = patternBytes(100, 5);
        Bytes data = plain;
        ASSERT_TRUE(Crypto::encryptWithBinaryKey(data, c.missing ? std::span<const uint8_t>() : key));
        EXPECT_EQ(data, *referenceCipher(plain, expected, true));
    }
}

TEST(NSMutableDataCrypto, WrongKeyAndCorruptionAnswerNoAndLeaveBufferUnchanged) {
    const Bytes key = test::bytesOf("0123456789abcdef0123456789abcdef");
    const Bytes wrong = test::bytesOf("0123456789abcdef0123456789abcdeX");
    for (std::size_t length : {std::size_t{32}, std::size_t{262144}, std::size_t{600000}}) {
        SCOPED_TRACE(length);
        Bytes cipher = patternBytes(length, 7);
        ASSERT_TRUE(Crypto::encryptWithBinaryKey(cipher, key));
        const Bytes original = cipher;

        Bytes data = cipher;
        EXPECT_FALSE(Crypto::decryptWithBinaryKey(data, wrong));
        EXPECT_EQ(data, original);

        // Flipping the last byte of the next-to-last block turns the padding
        // byte 0x10 into 0x11: invalid for certain.
        Bytes corrupted = cipher;
        ASSERT_GE(corrupted.size(), 32u);
        corrupted.at(corrupted.size() - 17) ^= 0x01;
        const Bytes corruptedOriginal = corrupted;
        EXPECT_FALSE(Crypto::decryptWithBinaryKey(corrupted, key));
        EXPECT_EQ(corrupted, corruptedOriginal);
    }
}

TEST(NSMutableDataCrypto, DecryptionOfTruncatedOrEmptyDataAnswersNo) {
    Bytes empty;
    EXPECT_FALSE(Crypto::decryptWithBinaryKey(empty, test::bytesOf("k")));
    Bytes data = patternBytes(40, 1);
    ASSERT_TRUE(Crypto::encryptWithBinaryKey(data, test::bytesOf("k")));
    data.pop_back();
    const Bytes truncated = data;
    EXPECT_FALSE(Crypto::decryptWithBinaryKey(data, test::bytesOf("k")));
    EXPECT_EQ(data, truncated);
}

// An engine that fails its Nth step (process or finish), counted from the start
// of a test; every other call goes to the real cipher.
struct FailingCipher {
    static inline int stepsBeforeFailure = -1;  // -1: never fail
    OpenSSLCipher real;

    static bool step() {
        if (stepsBeforeFailure < 0) return true;
        return stepsBeforeFailure-- != 0;
    }
    bool init(CipherOperation op, std::span<const uint8_t, 32> key, const uint8_t* iv, bool padding) {
        return real.init(op, key, iv, padding);
    }
    bool process(const uint8_t* in, std::size_t length, uint8_t* out, std::size_t* produced) {
        if (!step()) return false;
        return real.process(in, length, out, produced);
    }
    bool finish(uint8_t* out, std::size_t* produced) {
        if (!step()) return false;
        return real.finish(out, produced);
    }
};

// Short values are decrypted block by block, with the chaining and the padding
// check done by hand: every ending of the last block is taken or refused as
// the one-shot decryption takes or refuses it, with the same bytes.
TEST(NSMutableDataCrypto, ShortDecryptionAgreesWithTheOneShotOnEveryPadding) {
    std::array<uint8_t, 32> key{};
    for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(7 * i + 1);
    OpenSSLCipher blocks;
    ASSERT_TRUE(blocks.initBlocks(CipherOperation::Decrypt, key));
    const std::vector<std::vector<uint8_t>> endings = {
        {1},    {2, 2}, std::vector<uint8_t>(16, 16), {5, 5, 5, 5, 5}, {0},    {17},
        {3, 2}, {2, 3}, {255},                        {4, 4, 9, 4},    {1, 0}, std::vector<uint8_t>(16, 17),
    };
    for (const auto& ending : endings) {
        for (std::size_t length : {16u, 48u, 4096u}) {
            Bytes plain = patternBytes(length, static_cast<uint32_t>(length));
            std::copy(ending.begin(), ending.end(), plain.end() - static_cast<std::ptrdiff_t>(ending.size()));
            // Sealed without padding, so that the last block says what it likes.
            OpenSSLCipher sealer;
            ASSERT_TRUE(sealer.init(CipherOperation::Encrypt, key, nullptr, false));
            Bytes sealed(length + OpenSSLCipher::kBlockSize);
            std::size_t produced = 0, finished = 0;
            ASSERT_TRUE(sealer.process(plain.data(), length, sealed.data(), &produced));
            ASSERT_TRUE(sealer.finish(sealed.data() + produced, &finished));
            sealed.resize(produced + finished);

            Bytes oneShot = sealed;
            const bool takenOnce = chunked::cipherInPlace<OpenSSLCipher>(oneShot, key, CipherOperation::Decrypt);
            std::string text = "untouched";
            const bool taken = chunked::decryptShortPreparedInto(sealed, text, blocks);
            const int last = ending.back();
            ASSERT_EQ(taken, takenOnce) << "length " << length << ", last byte " << last;
            if (taken)
                EXPECT_EQ(Bytes(text.begin(), text.end()), oneShot) << "length " << length << ", last byte " << last;
            else
                EXPECT_EQ(text, "untouched");
        }
    }
    std::string text;
    EXPECT_FALSE(chunked::decryptShortPreparedInto(Bytes(4112, 1), text, blocks)) << "past the short limit";
    EXPECT_FALSE(chunked::decryptShortPreparedInto(Bytes(20, 1), text, blocks)) << "not whole blocks";
}

TEST(NSMutableDataCrypto, FailingStepAnswersNoAndRestoresTheBuffer) {
    std::array<uint8_t, 32> key{};
    key.fill(0x42);
    const std::size_t length = 3 * chunked::kChunkSize + 100;  // four chunks
    const Bytes plain = patternBytes(length, 11);
    Bytes cipher = plain;
    ASSERT_TRUE(chunked::cipherInPlace<OpenSSLCipher>(cipher, key, CipherOperation::Encrypt));

    // Failing at the first, a middle and the last step (finish) of each direction.
    for (int failAt : {0, 2, 4}) {
        SCOPED_TRACE(failAt);
        Bytes data = plain;
        FailingCipher::stepsBeforeFailure = failAt;
        EXPECT_FALSE(chunked::cipherInPlace<FailingCipher>(data, key, CipherOperation::Encrypt));
        EXPECT_EQ(data, plain);

        data = cipher;
        // Decryption: the body takes three whole chunks and one short one, then
        // the last block is deciphered apart (its process step is the 5th).
        FailingCipher::stepsBeforeFailure = failAt;
        EXPECT_FALSE(chunked::cipherInPlace<FailingCipher>(data, key, CipherOperation::Decrypt));
        EXPECT_EQ(data, cipher);
    }
    FailingCipher::stepsBeforeFailure = -1;
}

// The buffer with and without room for the padding: with room it is
// enciphered where it lies; without, it moves once into storage of exactly
// the padded size. A failing step leaves it as it was either way.
TEST(NSMutableDataCrypto, EncryptionWithAndWithoutRoomForThePadding) {
    std::array<uint8_t, 32> key{};
    key.fill(0x37);
    for (bool room : {true, false}) {
        for (std::size_t length : kLengths) {
            SCOPED_TRACE(testing::Message() << (room ? "room " : "no room ") << length);
            const Bytes plain = patternBytes(length, static_cast<uint32_t>(length) + 5);
            const std::size_t padded = 16 * (length / 16 + 1);
            Bytes data;
            data.reserve(room ? padded : length);
            data.assign(plain.begin(), plain.end());
            const uint8_t* where = data.data();
            ASSERT_TRUE(chunked::cipherInPlace<OpenSSLCipher>(data, key, CipherOperation::Encrypt));
            const auto expected = referenceCipher(plain, key, true);
            ASSERT_TRUE(expected);
            EXPECT_EQ(data, *expected);
            if (room) EXPECT_EQ(data.data(), where);
            else EXPECT_EQ(data.capacity(), padded);
        }
        const Bytes plain = patternBytes(2 * chunked::kChunkSize + 9, 21);
        for (int failAt : {0, 1, 3}) {  // the first chunk, the second, the finish
            SCOPED_TRACE(failAt);
            Bytes data;
            data.reserve(room ? plain.size() + 16 : plain.size());
            data.assign(plain.begin(), plain.end());
            FailingCipher::stepsBeforeFailure = failAt;
            EXPECT_FALSE(chunked::cipherInPlace<FailingCipher>(data, key, CipherOperation::Encrypt));
            FailingCipher::stepsBeforeFailure = -1;
            EXPECT_EQ(data, plain);
        }
    }
}

TEST(NSMutableDataCrypto, StreamMatchesInPlaceAndFailsCleanly) {
    std::array<uint8_t, 32> key{};
    key.fill(0x17);
    const Bytes plain = patternBytes(2 * chunked::kChunkSize + 33, 4);
    Bytes expected = plain;
    ASSERT_TRUE(chunked::cipherInPlace<OpenSSLCipher>(expected, key, CipherOperation::Encrypt));

    // Reads of odd sizes still give the same bytes.
    std::size_t offset = 0;
    Bytes written;
    auto read = [&](uint8_t* into, std::size_t max) -> long {
        std::size_t take = std::min({max, plain.size() - offset, std::size_t{70001}});
        std::copy_n(plain.begin() + static_cast<long>(offset), take, into);
        offset += take;
        return static_cast<long>(take);
    };
    auto write = [&](const uint8_t* from, std::size_t count) {
        written.insert(written.end(), from, from + count);
        return true;
    };
    ASSERT_TRUE(chunked::cipherStream<OpenSSLCipher>(read, write, key, CipherOperation::Encrypt));
    EXPECT_EQ(written, expected);

    offset = 0;
    written.clear();
    FailingCipher::stepsBeforeFailure = 1;
    EXPECT_FALSE(chunked::cipherStream<FailingCipher>(read, write, key, CipherOperation::Encrypt));
    FailingCipher::stepsBeforeFailure = -1;

    // A failing write stops the stream.
    offset = 0;
    auto failingWrite = [](const uint8_t*, std::size_t) { return false; };
    EXPECT_FALSE(chunked::cipherStream<OpenSSLCipher>(read, failingWrite, key, CipherOperation::Encrypt));
}

TEST(NSMutableDataCrypto, LegacyTextKeysFormLikeTheirBytes) {
    const Bytes plain = patternBytes(50, 8);
    // Short, exactly 32, and longer texts (35 ASCII characters; 32 characters
    // of which one is outside ASCII, so 33 UTF-8 bytes).
    for (const std::string& key : {std::string(""), std::string("short key"), std::string(32, 'a'),
                                  std::string("abcdefghijklmnopqrstuvwxyz012345678"),
                                  std::string("\xC3\xA9") + std::string(31, 'b')}) {
        SCOPED_TRACE(key);
        Bytes viaText = plain, viaBytes = plain;
        ASSERT_TRUE(Crypto::DEPRECATED_encryptWithKey(viaText, key));
        ASSERT_TRUE(Crypto::encryptWithBinaryKey(viaBytes, test::bytesOf(key)));
        EXPECT_EQ(viaText, viaBytes);
        ASSERT_TRUE(Crypto::DEPRECATED_decryptWithKey(viaText, key));
        EXPECT_EQ(viaText, plain);
    }
}

class NSMutableDataCryptoDevice : public test::TestDevice {};

TEST_F(NSMutableDataCryptoDevice, DeviceIdentifierOperations) {
    auto factory = Vault::app()->dataKeys();
    factory->removeDataKeyFromMemory();
    const Bytes plain = test::bytesOf("a secret value");

    // No device: clear storage, YES.
    Bytes data = plain;
    EXPECT_TRUE(Crypto::encrypWithDeviceIDIfNecessary(data, std::nullopt, *Vault::app()->dataKeys()));
    EXPECT_EQ(data, plain);
    EXPECT_TRUE(Crypto::decryptWithDeviceIDIfNecessary(data, std::nullopt, *Vault::app()->dataKeys()));
    EXPECT_EQ(data, plain);

    // A device without a loaded key: NO, unchanged.
    EXPECT_FALSE(
        Crypto::encrypWithDeviceIDIfNecessary(data, std::string("DEVICE-A"), *Vault::app()->dataKeys()));
    EXPECT_EQ(data, plain);

    // The configuration key works while locked.
    ASSERT_TRUE(Crypto::encrypWithDeviceIDIfNecessary(data, std::string(DataKeyFactory::kConfigurationDeviceID),
                                                      *Vault::app()->dataKeys()));
    EXPECT_NE(data, plain);
    ASSERT_TRUE(Crypto::decryptWithDeviceIDIfNecessary(data, std::string(DataKeyFactory::kConfigurationDeviceID),
                                                       *Vault::app()->dataKeys()));
    EXPECT_EQ(data, plain);

    // A loaded key is used.
    auto keys = std::make_shared<DataKeyFactory::KeyMap>();
    SecureBytes key = SecureBytes::fromString("0123456789ABCDEF0123456789ABCDEF");
    keys->emplace("DEVICE-A", key);
    factory->setAvailableKeys(keys);
    ASSERT_TRUE(
        Crypto::encrypWithDeviceIDIfNecessary(data, std::string("DEVICE-A"), *Vault::app()->dataKeys()));
    Bytes direct = plain;
    ASSERT_TRUE(Crypto::encryptWithBinaryKey(direct, key));
    EXPECT_EQ(data, direct);
    factory->removeDataKeyFromMemory();
}

}  // namespace
}  // namespace kestrin
