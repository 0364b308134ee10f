#include <filesystem>

#include <gtest/gtest.h>

#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/DataKeyManagement.h"
#include "store/Vault.h"
#include "tests/crypto/CryptoTestSupport.h"
#include "tests/support/TestDevice.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;

// The fixtures were written once by this system and are kept unchanged, so a
// change of the key-file format or of the cipher shows here:
//  - "keys": the current form; master key = hmaSH1Salt(salt kDevice1, 100
//    iterations, passcode "1234").
//  - "keys-legacy": the legacy form under the text master key kLegacyMaster.
// Both hold kKey1 for kDevice1 and kKey2 for kDevice2.
constexpr const char* kDevice1 = "F1X7URE0-0000-4000-8000-000000000001";
constexpr const char* kDevice2 = "F1X7URE0-0000-4000-8000-000000000002";
constexpr const char* kKey1 = "fixture-key-one-0123456789ABCDEF";
constexpr const char* kKey2 = "fixture-key-two-0123456789ABCDEF";
constexpr const char* kLegacyMaster = "legacy-fixture-master-key-012345";

class KeyFileFixtureTest : public test::TestDevice {
protected:
    DataKeyFactory::KeyMap expected() const {
        return {{kDevice1, SecureBytes::fromString(kKey1)}, {kDevice2, SecureBytes::fromString(kKey2)}};
    }
    SecureBytes master() const { return Vault::app()->cipher()->hmaSH1Salt(kDevice1, 100, "1234"); }
    fs::path copyFixture(const char* name) const {
        fs::path copy = root() / name;
        fs::copy_file(test::cryptoFixtures() / name, copy);
        return copy;
    }
};

TEST_F(KeyFileFixtureTest, CurrentKeyFileReadsBack) {
    fs::path path = copyFixture("keys");
    auto factory = Vault::app()->dataKeys();
    EXPECT_TRUE(factory->isDataKeyVersion3OrMoreAtPath(path));
    EXPECT_EQ(factory->getDataKeysFromFileAtPath(path, master()), expected());
    EXPECT_EQ(factory->getDataKeysFromFileAtPath(path, Vault::app()->cipher()->hmaSH1Salt(kDevice1, 100, "1235")),
              std::nullopt);
}

TEST_F(KeyFileFixtureTest, LegacyKeyFileReadsAndUpgrades) {
    fs::path path = copyFixture("keys-legacy");
    auto factory = Vault::app()->dataKeys();
    EXPECT_FALSE(factory->isDataKeyVersion3OrMoreAtPath(path));
    EXPECT_EQ(DataKeyManagement::DEPRECATED_getDataKeysFromFileAtPath(path, kLegacyMaster), expected());

    platform::Error error;
    ASSERT_TRUE(factory->changeDataKeyEncryptionAtPathFromOldStringMasterKeyToNewMasterKeyError(path, kLegacyMaster,
                                                                                               master(), &error));
    EXPECT_TRUE(factory->isDataKeyVersion3OrMoreAtPath(path));
    EXPECT_EQ(factory->getDataKeysFromFileAtPath(path, master()), expected());
}

}  // namespace
}  // namespace kestrin
