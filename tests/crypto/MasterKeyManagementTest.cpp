/*
 * Checks how a passcode is turned into a master key, how that key is held and wiped in memory, and
 * how a key file saved under the older text key is converted. The fixture tests work on objects
 * reached through Vault::app(), so the master key is shared state and is unloaded before and after
 * each of them. Expected keys are computed by calling the cipher's hmaSH1Salt directly with a
 * known salt and iteration count, then compared with what the key code returns. The last test
 * checks a mapping of type names and needs no fixture.
 */
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/DataKeyManagement.h"
#include "crypto/KeyFileUpgrade.h"
#include "crypto/LegacyKeyText.h"
#include "crypto/MasterKeyManagement.h"
#include "crypto/PasswordTypes.h"
#include "platform/foundation/NSUserDefaults.h"
#include "store/Vault.h"
#include "tests/support/TestDevice.h"

namespace kestrin {
namespace {

class MasterKeyManagementTest : public test::TestDevice {
protected:
    void SetUp() override {
        test::TestDevice::SetUp();
        // Comes after the base set-up, so a key held at that point is dropped before the test body
        // runs.
        masterKeys->unloadMasterKeyFromMemory();
    }
    // Undoes SetUp in reverse: the key is unloaded first, then the base class tears down.
    void TearDown() override {
        masterKeys->unloadMasterKeyFromMemory();
        test::TestDevice::TearDown();
    }

    // Stores the passcode type in the user defaults. loadMasterKeyWithUserPassword takes no type
    // argument, so a test picks the type here, before it loads.
    static void setMainType(const std::string& type) {
        platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value(type),
                                                                    PasswordTypes::kPasswordTypeKey);
    }

    // Initialised while the fixture is constructed, which is before SetUp, so Vault::app() must
    // already be usable by then.
    std::shared_ptr<MasterKeyManagement> masterKeys = Vault::app()->masterKeys();
};

TEST_F(MasterKeyManagementTest, IterationsAndDerivationFollowThePasscodeType) {
    struct Case {
        std::optional<std::string> type;
        int iterations;
    };
    // The first row alone expects the low count; a missing type gets the same 10000 as the
    // remaining ones.
    const Case cases[] = {{"Dad-UveViewController", 100},
                          {"FourDigitController", 10000},
                          {"LongPasswordController", 10000},
                          {"PatternLockController", 10000},
                          {std::nullopt, 10000}};
    const std::string device = CryptoHelper::getDeviceID();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type.value_or("(none)"));
        EXPECT_EQ(masterKeys->iterationsNbForPasswordType(c.type), c.iterations);
        auto key = masterKeys->generateKeyDataWithPassword(std::string("1234"), c.type);
        ASSERT_TRUE(key);
        EXPECT_EQ(key->size(), 32u);
        // The device ID is the salt, so a key depends on the device as well as on the passcode and
        // the type's count.
        EXPECT_TRUE(*key == Vault::app()->cipher()->hmaSH1Salt(device, c.iterations, "1234"));
    }
    // The same characters under the TriPin type and another type give different keys.
    EXPECT_FALSE(*masterKeys->generateKeyDataWithPassword(std::string("1234"), std::string(PasswordTypes::kTriPin)) ==
                 *masterKeys->generateKeyDataWithPassword(std::string("1234"), std::string(PasswordTypes::kFourDigit)));
    // A missing or empty passcode derives nothing.
    EXPECT_FALSE(masterKeys->generateKeyDataWithPassword(std::nullopt, std::string(PasswordTypes::kFourDigit)));
    EXPECT_FALSE(masterKeys->generateKeyDataWithPassword(std::string(), std::string(PasswordTypes::kFourDigit)));
}

TEST_F(MasterKeyManagementTest, LoadUsesTheMainTypeAndUnloadZeroesTheHeldBytes) {
    setMainType(PasswordTypes::kTriPin);
    ASSERT_TRUE(masterKeys->loadMasterKeyWithUserPassword(std::string("pass")));
    // Shares the buffer with the key holder and is taken before the unload, so the test can look
    // at the bytes afterwards.
    MasterKeyManagement::Key held = masterKeys->masterKey();
    ASSERT_TRUE(held);
    // A count of 100 shows that the stored type was used: "pass" under 10000 iterations would give
    // another key.
    EXPECT_TRUE(*held == Vault::app()->cipher()->hmaSH1Salt(CryptoHelper::getDeviceID(), 100, "pass"));

    auto keys = std::make_shared<DataKeyFactory::KeyMap>();
    keys->emplace("DEVICE", SecureBytes::fromString("0123456789abcdefghijklmnopqrstuv"));
    Vault::app()->dataKeys()->setAvailableKeys(keys);
    // A weak pointer watches the map without keeping it alive.
    std::weak_ptr<const DataKeyFactory::KeyMap> dataKeys = Vault::app()->dataKeys()->availableKeys();
    // Drops the test's own reference; otherwise the map would still have an owner and could not
    // expire below.
    keys.reset();

    EXPECT_TRUE(masterKeys->unloadMasterKeyFromMemory());
    EXPECT_FALSE(masterKeys->masterKey());
    // The buffer a holder kept is all zeros now: the key cannot outlive the lock.
    ASSERT_EQ(held->size(), 32u);
    // The size check above keeps this loop from passing on an empty buffer.
    for (std::size_t i = 0; i < held->size(); ++i) EXPECT_EQ(held->data()[i], 0) << i;
    // The data keys went too (their bytes wipe themselves when released).
    EXPECT_FALSE(Vault::app()->dataKeys()->availableKeys());
    // Expired means that no owner is left at all, not just that the factory has let go of its
    // pointer.
    EXPECT_TRUE(dataKeys.expired());
}

TEST_F(MasterKeyManagementTest, ReplacingTheKeyZeroesTheOldOne) {
    masterKeys->setMasterKey(SecureBytes::fromString("first-key-0123456789abcdefghijkl"));
    MasterKeyManagement::Key first = masterKeys->masterKey();
    // Whoever still holds the first key sees it turn to zeros here, so code must fetch the key
    // again after a replacement.
    masterKeys->setMasterKey(SecureBytes::fromString("second-key-0123456789abcdefghijk"));
    for (std::size_t i = 0; i < first->size(); ++i) EXPECT_EQ(first->data()[i], 0);
    // The wipe must touch the old buffer alone and leave the new key whole.
    EXPECT_EQ(masterKeys->masterKey()->toString(), "second-key-0123456789abcdefghijk");
}

TEST_F(MasterKeyManagementTest, ContextMasterKeyIgnoresTheTypeAndReadsTheSaltAsText) {
    // These bytes spell "SALT-1", the text salt used for the expected key below.
    const platform::Bytes salt = {'S', 'A', 'L', 'T', '-', '1'};
    auto a = MasterKeyManagement::generateContextMasterKeyWithUserPassword(std::string("pw"),
                                                                           std::string(PasswordTypes::kTriPin), salt, 500);
    auto b = MasterKeyManagement::generateContextMasterKeyWithUserPassword(
        std::string("pw"), std::string(PasswordTypes::kFourDigit), salt, 500);
    ASSERT_TRUE(a && b);
    // Both calls use the 500 passed in; if the type chose the count, TriPin would bring 100 and
    // the keys would differ.
    EXPECT_TRUE(*a == *b);
    EXPECT_TRUE(*a == Vault::app()->cipher()->hmaSH1Salt("SALT-1", 500, "pw"));
    EXPECT_FALSE(MasterKeyManagement::generateContextMasterKeyWithUserPassword(std::nullopt, std::nullopt, salt, 500));
}

TEST_F(MasterKeyManagementTest, LegacyTextKeys) {
    const std::string device = CryptoHelper::getDeviceID();
    // A missing passcode gives an empty string here, whereas generateKeyDataWithPassword gives an
    // empty optional.
    EXPECT_EQ(masterKeys->DEPRECATED_generateKeyWithPassword(std::nullopt), "");
    EXPECT_EQ(masterKeys->DEPRECATED_generateKeyWithPassword(std::string("abc")),
              legacyKeyText(Vault::app()->cipher()->hmaSH1Salt(device, 10000, "abc").span()));
    // With no type argument, the count follows from the text itself: this one gets 100 where "abc"
    // gets 10000. The whole text, ending included, goes into the derivation.
    EXPECT_EQ(masterKeys->DEPRECATED_generateKeyWithPassword(std::string("12tripinFlag")),
              legacyKeyText(Vault::app()->cipher()->hmaSH1Salt(device, 100, "12tripinFlag").span()));
}

TEST_F(MasterKeyManagementTest, LegacyKeyFileIsUpgradedOnlyByItsPasscode) {
    const std::filesystem::path keyFile = DataKeyFactory::mainKeyFilePath();
    EXPECT_TRUE(KeyFileUpgrade::needUpgradeCryptoToVersion3(keyFile));  // missing

    DataKeyFactory::KeyMap keys;
    keys.emplace(CryptoHelper::getDeviceID(), SecureBytes::fromString("0123456789ABCDEF0123456789ABCDEF"));
    const std::string legacyKey = masterKeys->DEPRECATED_generateKeyWithPassword(std::string("old-pass"));
    ASSERT_TRUE(DataKeyManagement().DEPRECATED_saveDataKeys(keys, legacyKey, keyFile, nullptr));
    EXPECT_TRUE(KeyFileUpgrade::needUpgradeCryptoToVersion3(keyFile));
    EXPECT_TRUE(KeyFileUpgrade::DEPRECATED_isPasswordGood(std::string("old-pass"), keyFile));
    EXPECT_FALSE(KeyFileUpgrade::DEPRECATED_isPasswordGood(std::string("wrong"), keyFile));

    // A wrong passcode leaves the legacy file alone.
    EXPECT_FALSE(KeyFileUpgrade::upgradeCryptoManagementToVersion3(*Vault::app()->dataKeys(), keyFile,
                                                                   std::string("wrong"),
                                                                   std::string(PasswordTypes::kFourDigit), "Default"));
    // A missing file gives this answer too; it is the successful upgrade with "old-pass" below
    // that shows the legacy content survived the failed attempt.
    EXPECT_TRUE(KeyFileUpgrade::needUpgradeCryptoToVersion3(keyFile));

    EXPECT_TRUE(KeyFileUpgrade::upgradeCryptoManagementToVersion3(*Vault::app()->dataKeys(), keyFile,
                                                                  std::string("old-pass"),
                                                                  std::string(PasswordTypes::kFourDigit), "Default"));
    EXPECT_FALSE(KeyFileUpgrade::needUpgradeCryptoToVersion3(keyFile));
    // After the upgrade the file opens with the binary key, derived from the same passcode and the
    // type given to the upgrade, no longer with the text key.
    auto master = masterKeys->generateKeyDataWithPassword(std::string("old-pass"), std::string(PasswordTypes::kFourDigit));
    auto read = DataKeyFactory::getDataKeysFromFileAtPath(keyFile, master->span());
    ASSERT_TRUE(read);
    // The upgrade changes the key that protects the file, while the data key inside must stay the
    // same, or data encrypted with it could not be read.
    EXPECT_TRUE(read->at(CryptoHelper::getDeviceID()) == keys.at(CryptoHelper::getDeviceID()));
}

// One name is mapped to another, a name with no mapping comes back as it was, and a missing type
// stays missing instead of becoming a default.
TEST(PasswordTypes, WheelReadsAsLongPassword) {
    EXPECT_EQ(PasswordTypes::normalized(std::string("WheelController")), std::string("LongPasswordController"));
    EXPECT_EQ(PasswordTypes::normalized(std::string("PatternLockController")), std::string("PatternLockController"));
    EXPECT_EQ(PasswordTypes::normalized(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace kestrin
