#include <openssl/evp.h>

#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "crypto/CryptoHelper.h"
#include "crypto/CryptoSettings.h"
#include "crypto/NSMutableData+Crypto.h"
#include "crypto/PKCS5_PBKDF2_HMAC_SHA1.h"
#include "platform/foundation/NSUserDefaults.h"
#include "store/Vault.h"
#include "tests/crypto/CryptoTestSupport.h"
#include "tests/support/TestDevice.h"

namespace kestrin {
namespace {

using platform::Bytes;

std::string sha256Hex(const std::string& text) {
    unsigned char digest[32];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char b : digest) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

TEST(CryptoHelper, DigestsReadTextUpToTheFirstZeroCharacter) {
    auto helper = Vault::app()->cipher();
    EXPECT_EQ(helper->md5("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(helper->md5(std::string("abc\0def", 7)), helper->md5("abc"));
    EXPECT_EQ(helper->md5(""), "D41D8CD98F00B204E9800998ECF8427E");

    const std::string constant = CryptoSettings::digestConstant();
    EXPECT_EQ(helper->sha256("backup pw"), sha256Hex("backup pw-" + constant));
    EXPECT_EQ(helper->sha256("backup pw").size(), 64u);
    // The composed text stops at the zero: neither the rest nor the constant count.
    EXPECT_EQ(helper->sha256(std::string("pw\0rest", 7)), sha256Hex("pw"));

    Bytes digest = CryptoHelper::sha2(test::bytesOf("abc"));
    ASSERT_EQ(digest.size(), 32u);
    EXPECT_EQ(digest[0], 0xba);
    EXPECT_EQ(digest[31], 0xad);
}

TEST(CryptoHelper, UUIDsAreUpperCaseVersion4AndDistinct) {
    const std::regex form("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$");
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        std::string uuid = CryptoHelper::getUUID();
        EXPECT_TRUE(std::regex_match(uuid, form)) << uuid;
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST(CryptoHelper, HmacSaltUsesUTF16LengthOfSaltAndPasswordUpToZero) {
    auto helper = Vault::app()->cipher();
    auto reference = [](const std::string& password, const std::string& salt, int iterations) {
        std::vector<uint8_t> out(32);
        ::PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()),
                                 reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                                 iterations, 32, out.data());
        return out;
    };
    SecureBytes key = helper->hmaSH1Salt("ABCD-SALT", 100, "1234");
    EXPECT_EQ(std::vector<uint8_t>(key.data(), key.data() + 32), reference("1234", "ABCD-SALT", 100));

    // "s\u00e9l": 4 UTF-8 bytes, 3 UTF-16 units: only "s\xC3\xA9" salts.
    key = helper->hmaSH1Salt("s\xC3\xA9l", 10, std::string("pw\0ignored", 10));
    EXPECT_EQ(std::vector<uint8_t>(key.data(), key.data() + 32), reference("pw", "s\xC3\xA9", 10));
}

TEST(CryptoHelper, PlainBase64) {
    auto helper = Vault::app()->cipher();
    EXPECT_EQ(helper->DEPRECATED_base64EncodeData(Bytes{}), "");
    EXPECT_EQ(helper->DEPRECATED_base64EncodeData(test::bytesOf("Man")), "TWFu");
    EXPECT_EQ(helper->DEPRECATED_base64EncodeData(test::bytesOf("Ma")), "TWE=");
    EXPECT_EQ(helper->DEPRECATED_base64EncodeData(test::bytesOf("M")), "TQ==");

    struct Case {
        std::optional<std::string> text;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {std::string(""), std::string("")},
        {std::string("TWFu"), std::string("Man")},
        {std::string("TW Fu\r\n"), std::string("Man")},
        {std::string("TWE="), std::string("Ma")},
        {std::string("TWE"), std::string("Ma")},
        {std::string("TQ=="), std::string("M")},
        {std::string("TWFuT"), std::nullopt},          // a final group of one character
        {std::string("TW$u"), std::nullopt},           // outside the alphabet
        {std::string("TWF\xC3\xA9"), std::nullopt},    // not ASCII
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("<none>"));
        auto decoded = helper->DEPRECATED_base64DecodeString(c.text);
        ASSERT_EQ(decoded.has_value(), c.expected.has_value());
        if (decoded) {
            EXPECT_EQ(platform::toString(*decoded), *c.expected);
        }
    }
}

TEST(CryptoHelper, LegacyTextEncryptionRoundTripsInBase64Lines) {
    auto helper = Vault::app()->cipher();
    const std::string key = "0123456789abcdef0123456789abcdef";
    const std::string text(100, 'x');  // 112 encrypted bytes: 152 Base64 characters
    auto encoded = helper->encryptString(text, key);
    ASSERT_TRUE(encoded);
    EXPECT_EQ(encoded->size(), 152u + 2 * 2);
    EXPECT_EQ(encoded->substr(64, 2), "\r\n");
    EXPECT_EQ(encoded->substr(130, 2), "\r\n");
    EXPECT_EQ(helper->DEPRECATED_decryptString(*encoded, key), text);
    EXPECT_EQ(helper->DEPRECATED_decryptString(*encoded, "another key"), std::nullopt);

    // The binary-key reader decodes the same text.
    EXPECT_EQ(helper->decryptString(*encoded, test::bytesOf(key)), text);

    // Bytes that are not UTF-8 after decryption are no text.
    Bytes data{0xff, 0xfe, 0x00};
    ASSERT_TRUE(Crypto::DEPRECATED_encryptWithKey(data, key));
    EXPECT_EQ(helper->decryptDataToString(data, key), std::nullopt);
}

class CryptoHelperDevice : public test::TestDevice {};

TEST_F(CryptoHelperDevice, DeviceIdentifierIsCreatedOnceAndKept) {
    std::vector<std::string> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = CryptoHelper::getDeviceID(); });
    for (auto& t : threads) t.join();
    for (const auto& id : seen) EXPECT_EQ(id, seen[0]);
    EXPECT_EQ(seen[0].size(), 36u);

    EXPECT_EQ(platform::NSUserDefaults::standardUserDefaults()->stringForKey(CryptoHelper::kDeviceUUIDKey), seen[0]);
    platform::NSUserDefaults::resetSharedInstances();  // read back from disk
    EXPECT_EQ(CryptoHelper::getDeviceID(), seen[0]);
}

}  // namespace
}  // namespace kestrin
