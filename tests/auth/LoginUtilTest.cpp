/*
 * Checks how LoginUtil reads and deletes credentials kept in the keychain, and how it finds data
 * keys through a list of device ids in the user defaults. The helpers build on each other: seal()
 * encrypts a text with the app vault's cipher, writeItem() stores a value under LoginUtil's
 * service name, and writeOldCredentials() uses both to lay down a full set. Each test writes the
 * items it needs and then reads them back through LoginUtil.
 */
#include <string>

#include <gtest/gtest.h>

#include "auth/legacy/LoginUtil.h"
#include "crypto/CoreSingletons.h"
#include "crypto/CryptoHelper.h"
#include "crypto/CryptoSettings.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/security/Keychain.h"
#include "store/Vault.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

// Items as earlier versions wrote them: keychain items of the legacy service,
// passcode, questions and answers sealed with the question key, device keys
// sealed with the master key text. Only the test writes this form.
class LoginUtilTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        CoreSingletons::resetForTesting();
    }
    void TearDown() override {
        // The reverse of SetUp(): the singletons are reset while the test device is still in
        // place.
        CoreSingletons::resetForTesting();
        TestDevice::TearDown();
    }
    // Returns void because ASSERT_EQ needs it; a failed assertion leaves this helper but does not
    // stop the calling test.
    static void writeItem(const std::string& account, const std::string& value) {
        platform::KeychainItem item;
        item.service = LoginUtil::kServiceName;
        item.account = account;
        item.data.assign(value.begin(), value.end());
        ASSERT_EQ(platform::Keychain::addOrReplace(item), platform::errSecSuccess);
    }
    static std::string seal(const std::string& text, const std::string& key) {
        auto sealed = Vault::app()->cipher()->encryptString(text, key);
        // A function that returns a value cannot use ASSERT_TRUE, so a failed encryption is
        // recorded here and an empty string handed back.
        EXPECT_TRUE(sealed);
        return sealed.value_or("");
    }
    static void writeOldCredentials() {
        const std::string questionKey = CryptoSettings::securityQuestionKey();
        writeItem(LoginUtil::kPasswordAccount, seal("correct horse", questionKey));
        // The one item of the set stored as plain text, not sealed.
        writeItem(LoginUtil::kTypeAccount, "WheelController");
        // Three pairs, one more than the removal deletes, so that a test can see the third
        // survive.
        for (int n = 1; n <= 3; ++n) {
            writeItem(LoginUtil::questionAccount(n), seal("Question " + std::to_string(n), questionKey));
            writeItem(LoginUtil::answerAccount(n), seal("Answer " + std::to_string(n), questionKey));
        }
    }
    static void registerDevices(platform::Value::Array ids) {
        platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value(std::move(ids)),
                                                                    LoginUtil::kRegisteredDevicesKey);
    }
    // Takes the length from the buffer, so the bytes need no terminator and may contain zeros.
    static std::string text(const SecureBytes& bytes) {
        return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
};

TEST_F(LoginUtilTest, ReadsTheOldItemsAndDeletesThePasscodeMaterialOnly) {
    writeOldCredentials();
    // Stored unsealed on purpose: the key lookup at the end returns the item's text as it stands,
    // without opening it.
    writeItem("DEVICE-A", "sealed key");
    EXPECT_EQ(LoginUtil::getServiceName(), "Kestrin.Ipad.Security");
    EXPECT_EQ(LoginUtil::DEPRECATED_getPassword(), "correct horse");
    EXPECT_EQ(LoginUtil::DEPRECATED_getPasswordType(), "WheelController");
    EXPECT_EQ(LoginUtil::DEPRECATED_getSecurityQuestionNumber(2), "Question 2");
    EXPECT_EQ(LoginUtil::DEPRECATED_getSecurityAnswerNumber(1), "Answer 1");

    LoginUtil::DEPRECATED_removePasswordAssociatedInformation();
    // A missing passcode or type reads as an empty string, a missing question or answer as no
    // value, hence the two kinds of check.
    EXPECT_EQ(LoginUtil::DEPRECATED_getPassword(), "");
    EXPECT_EQ(LoginUtil::DEPRECATED_getPasswordType(), "");
    for (int n = 1; n <= 2; ++n) {
        EXPECT_FALSE(LoginUtil::DEPRECATED_getSecurityQuestionNumber(n)) << n;
        EXPECT_FALSE(LoginUtil::DEPRECATED_getSecurityAnswerNumber(n)) << n;
    }
    EXPECT_EQ(LoginUtil::DEPRECATED_getSecurityQuestionNumber(3), "Question 3") << "only questions 1 and 2 are removed";
    EXPECT_EQ(LoginUtil::DEPRECATED_getKeyForDeviceId("DEVICE-A"), "sealed key");
}

TEST_F(LoginUtilTest, MissingOrDamagedItemsReadAsNothing) {
    EXPECT_EQ(LoginUtil::DEPRECATED_getPassword(), "");
    EXPECT_EQ(LoginUtil::DEPRECATED_getPasswordType(), "");
    EXPECT_FALSE(LoginUtil::DEPRECATED_getSecurityQuestionNumber(1));
    EXPECT_FALSE(LoginUtil::DEPRECATED_getKeyForDeviceId("nobody"));
    EXPECT_FALSE(LoginUtil::DEPRECATED_getKeyForDeviceId(""));
    // Not Base64 of a sealed text, or sealed under another key.
    writeItem(LoginUtil::kPasswordAccount, "%%% not sealed %%%");
    writeItem(LoginUtil::questionAccount(1), seal("Question", "another key"));
    EXPECT_EQ(LoginUtil::DEPRECATED_getPassword(), "");
    // Opening with the wrong key may give nothing or some other text; both pass, and only the
    // original question would fail.
    const auto question = LoginUtil::DEPRECATED_getSecurityQuestionNumber(1);
    EXPECT_NE(question.value_or(""), "Question");
}

TEST_F(LoginUtilTest, DataKeysOfRegisteredDevicesThatOpenUnderTheMasterKey) {
    const std::string masterKey = "master key text";
    EXPECT_TRUE(LoginUtil::DEPRECATED_GetDataKeysWithMasterKey(masterKey).empty()) << "no registered devices";

    // Of the four ids registered below only DEVICE-A yields a key: DEVICE-B's item is sealed under
    // another key, DEVICE-C has no item, and 42 is not a string.
    writeItem("DEVICE-A", seal("data key A", masterKey));
    writeItem("DEVICE-B", seal("data key B", "another master key"));
    registerDevices({platform::Value("DEVICE-A"), platform::Value("DEVICE-B"), platform::Value("DEVICE-C"),
                     platform::Value(42)});
    const auto keys = LoginUtil::DEPRECATED_GetDataKeysWithMasterKey(masterKey);
    ASSERT_EQ(keys.size(), 1u);
    // The map is keyed by device id and holds the opened key, not the sealed text.
    EXPECT_EQ(text(keys.at("DEVICE-A")), "data key A");

    LoginUtil::DEPRECATED_RemoveDataKeys();
    // Empty although DEVICE-A's item is still in the keychain: an item without its registration
    // yields no data key.
    EXPECT_TRUE(LoginUtil::DEPRECATED_GetDataKeysWithMasterKey(masterKey).empty());
    EXPECT_TRUE(LoginUtil::DEPRECATED_getKeyForDeviceId("DEVICE-A")) << "the device-key items stay";
}

}  // namespace
}  // namespace kestrin::test
