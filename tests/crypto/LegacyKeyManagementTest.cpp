/*
 * Tests the older key handling, in which the master key is a text instead of binary data. One part
 * saves and reads key files through DataKeyManagement, with entries stored as text or as raw
 * bytes. The other derives a text master key from a passcode and its type through
 * iCloudKeyManagement and opens a key record with it. Both rely on the exact way legacyKeyText
 * turns derived bytes into characters, which the last test pins down.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "crypto/CryptoSettings.h"
#include "crypto/DataKeyManagement.h"
#include "crypto/KeyFile.h"
#include "crypto/LegacyKeyText.h"
#include "crypto/NSMutableData+Crypto.h"
#include "crypto/PKCS5_PBKDF2_HMAC_SHA1.h"
#include "crypto/iCloudKeyManagement.h"
#include "tests/crypto/CryptoTestSupport.h"
#include "tests/support/TestDevice.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;
using KeyMap = DataKeyFactory::KeyMap;

class LegacyKeyManagementTest : public test::TestDevice {
protected:
    const KeyMap keys = {{"DEV-1", SecureBytes::fromString("legacy-key-one-0123456789ABCDEFG")}};
    const std::string master = "text-master-key-0123456789abcdef";
};

TEST_F(LegacyKeyManagementTest, WritesBase64TextAndReadsItBack) {
    auto manager = std::make_shared<DataKeyManagement>();
    const fs::path path = root() / "UserKeys" / "keys";
    platform::Error error;
    ASSERT_TRUE(manager->DEPRECATED_saveDataKeys(keys, master, path, &error));
    auto stored = KeyFile::readDictionary(path);
    ASSERT_TRUE(stored);
    ASSERT_NE(stored->at("DEV-1").string(), nullptr);  // a text value

    EXPECT_EQ(manager->DEPRECATED_getDataKeysFromFileAtPath(path, master), keys);
    // A wrong or empty master key gives nullopt, while a file that does not exist gives an empty
    // map. Callers can thus tell keys they cannot open from keys that were never saved.
    EXPECT_EQ(manager->DEPRECATED_getDataKeysFromFileAtPath(path, "another-master-key"), std::nullopt);
    EXPECT_EQ(manager->DEPRECATED_getDataKeysFromFileAtPath(path, ""), std::nullopt);
    auto missing = manager->DEPRECATED_getDataKeysFromFileAtPath(root() / "none", master);
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->empty());

    // An empty master key and an empty map are refused with codes of their own, 6 and 7. The read
    // at the end of the test still finds the first keys, so a refused save has not touched the
    // file.
    EXPECT_FALSE(manager->DEPRECATED_saveDataKeys(keys, "", path, &error));
    EXPECT_EQ(error.code, 6);
    EXPECT_FALSE(manager->DEPRECATED_saveDataKeys(KeyMap{}, master, path, &error));
    EXPECT_EQ(error.code, 7);

    // A failing write keeps the previous legacy file.
    manager->setKeyFileWriter([](const fs::path&, const platform::Bytes&, platform::Error* e) {
        return platform::fail(e, platform::Error(platform::NSPOSIXErrorDomain, EIO));
    });
    KeyMap more = keys;
    more.emplace("DEV-2", SecureBytes::fromString("legacy-key-two-0123456789ABCDEFG"));
    EXPECT_FALSE(manager->DEPRECATED_saveDataKeys(more, master, path, &error));
    // The caller sees code 8 for a failed write, not the EIO that the writer reported.
    EXPECT_EQ(error.code, 8);
    EXPECT_EQ(manager->DEPRECATED_getDataKeysFromFileAtPath(path, master), keys);
}

TEST_F(LegacyKeyManagementTest, LegacyFileReadsBinaryValuesToo) {
    // Encrypted in place and stored as raw bytes, where the writer in the test above stores Base64
    // text. The dictionary therefore goes through KeyFile::save, and the reader has to tell the
    // two forms apart by the type of the value.
    platform::Bytes encrypted = test::bytesOf("binary-legacy-key-0123456789ABCD");
    ASSERT_TRUE(Crypto::DEPRECATED_encryptWithKey(encrypted, master));
    platform::Value::Dictionary stored{{"DEV-9", platform::Value(encrypted)}};
    const fs::path path = root() / "keys";
    ASSERT_TRUE(KeyFile::save(stored, path, KeyFile::atomicWriter(), nullptr));
    auto read = DataKeyManagement::DEPRECATED_getDataKeysFromFileAtPath(path, master);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->at("DEV-9"), SecureBytes::fromString("binary-legacy-key-0123456789ABCD"));
}

TEST_F(LegacyKeyManagementTest, ICloudMasterKeyAndKeyRecords) {
    auto manager = iCloudKeyManagement::sharedInstance();
    EXPECT_EQ(manager->iterationsNbForPasswordType("Dad-UveViewController"), 100);
    EXPECT_EQ(manager->iterationsNbForPasswordType("FourDigitController"), 10000);

    // The same passcode gives two different keys because the type selects the iteration count, 100
    // or 10000. A type that is mixed up therefore yields a key that opens nothing.
    const std::string tripin = manager->generateiCloudMasterKeyWithPassword("1234", "Dad-UveViewController");
    const std::string pin = manager->generateiCloudMasterKeyWithPassword("1234", "FourDigitController");
    EXPECT_NE(tripin, pin);

    // The derivation is PBKDF2 over all 35 bytes of the question key.
    const std::string salt = CryptoSettings::securityQuestionKey();
    // Has to stop the test on failure: the call below reads 35 bytes from the salt whatever its
    // real size is.
    ASSERT_EQ(salt.size(), 35u);
    uint8_t derived[32];
    kestrin::PKCS5_PBKDF2_HMAC_SHA1("1234", 4, reinterpret_cast<const unsigned char*>(salt.data()), 35, 100, 32, derived);
    // The 32 derived bytes are compared as text, not as bytes. That text can be longer than 32
    // bytes, since each byte from 0x80 up takes two.
    EXPECT_EQ(tripin, legacyKeyText(derived));

    // A record protected under the passcode's key reads back; under another passcode it does not.
    platform::Bytes encKey = test::bytesOf("icloud-device-key-0123456789ABCD");
    // pin was derived for "FourDigitController", so the record opens only when that type is given
    // along with the passcode.
    ASSERT_TRUE(Crypto::DEPRECATED_encryptWithKey(encKey, pin));
    platform::Value record;
    record.set("enc_key", encKey);
    EXPECT_EQ(iCloudKeyManagement::iCloudDataKeyFromInfoKey(record, "1234", "FourDigitController"),
              SecureBytes::fromString("icloud-device-key-0123456789ABCD"));
    EXPECT_EQ(iCloudKeyManagement::iCloudDataKeyFromInfoKey(record, "9999", "FourDigitController"), std::nullopt);
    // A record without "enc_key" is answered like one that cannot be opened.
    EXPECT_EQ(iCloudKeyManagement::iCloudDataKeyFromInfoKey(platform::Value(), "1234", "FourDigitController"),
              std::nullopt);

    manager->setICloudPath(std::string("/cloud/container"), platform::Value("token"));
    EXPECT_EQ(manager->iCloudPath(), "/cloud/container");
    EXPECT_EQ(manager->ubiquityToken(), platform::Value("token"));
    // The manager is the shared one, so the path is taken away again; nullopt clears it.
    manager->setICloudPath(std::nullopt, platform::Value());
    EXPECT_EQ(manager->iCloudPath(), std::nullopt);
}

TEST(LegacyKeyText, BytesBecomeLatin1Characters) {
    const uint8_t bytes[] = {'A', 0x00, 0x7f, 0x80, 0xff};
    // 0x80 becomes C2 80 and 0xff becomes C3 BF, while the three bytes below 0x80 stay single: 3 +
    // 2 + 2 = 7. The length is spelled out because the zero byte would otherwise end the text
    // after "A".
    EXPECT_EQ(legacyKeyText(bytes), std::string("A\0\x7f\xC2\x80\xC3\xBF", 7));
}

}  // namespace
}  // namespace kestrin
