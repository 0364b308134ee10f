// The fingerprint in the extension: the passcode that the app sealed in the
// shared keychain group is released only by a matching finger, and it is
// still checked against the shared file like a typed code.
#include <gtest/gtest.h>

#include "auth/TouchIDManager.h"
#include "auth/TouchIDPasswordSeal.h"
#include "crypto/PasswordTypes.h"
#include "extension/ExtensionSharedGroupManager.h"
#include "extension/ExtensionSharedPreferencesManager.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/security/Keychain.h"
#include "platform/security/LAContext.h"
#include "store/EncFileManagement.h"
#include "tests/extension/ExtensionSharedContainer.h"
#include "tests/support/SettleUntil.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

using extension::ExtensionSharedGroupManager;

constexpr const char* kPasscode = "2468";

class ExtensionFingerprintTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        platform::Clock::useVirtual();
        ExtensionSharedContainer container(kPasscode, PasswordTypes::kFourDigit);
        container.addLogin("A", "Example mail", "ann@example.org", "Mail-Pass-1", "https://mail.example.org");
        container.write();
    }
    void TearDown() override {
        platform::Clock::useReal();
        TestDevice::TearDown();
    }

    // What the app leaves when the fingerprint is switched on: the switch in
    // the shared defaults, the passcode sealed under a key of a second item,
    // both released by the keychain only after a match.
    static void sealAsTheAppDoes(const std::string& passcode, bool switchedOn = true) {
        auto suite = platform::NSUserDefaults::suite(EncFileManagement::kAppGroupIdentifier);
        suite->setBool(switchedOn, TouchIDManager::kUseTouchIDKey);
        suite->synchronize();
        auto key = TouchIDPasswordSeal::newKey();
        ASSERT_TRUE(key);
        auto sealed = TouchIDPasswordSeal::seal(passcode, key->span());
        ASSERT_TRUE(sealed);
        platform::KeychainItem keyItem;
        keyItem.service = TouchIDManager::kKeyService;
        keyItem.account = TouchIDManager::kPasscodeAccount;
        keyItem.accessGroup = TouchIDManager::kAccessGroup;
        keyItem.requiresBiometry = true;
        keyItem.data = platform::Bytes(key->span().begin(), key->span().end());
        platform::KeychainItem item = keyItem;
        item.service = TouchIDManager::kService;
        item.data = *sealed;
        ASSERT_EQ(platform::Keychain::SecItemAdd(keyItem), platform::errSecSuccess);
        ASSERT_EQ(platform::Keychain::SecItemAdd(item), platform::errSecSuccess);
    }

    static void setReader(long nextAnswer) {
        platform::BiometricSettings settings;
        settings.nextAnswer = nextAnswer;
        ASSERT_TRUE(platform::BiometricSettings::save(settings));
    }

    // One prompt, answered: "passcode:<what the finger released>",
    // "rejected" or "not counted".
    static std::string prompt() {
        std::string outcome;
        TouchIDManager::promptTouchIDWithBlock(
            [&](const std::string& password) { outcome = "passcode:" + password; },
            [&](bool rejected) { outcome = rejected ? "rejected" : "not counted"; });
        EXPECT_TRUE(settleUntil([&] { return !outcome.empty(); }, kPumpTimeoutSeconds, 0.1));
        return outcome;
    }
};

TEST_F(ExtensionFingerprintTest, OnlyAMatchingFingerReleasesTheSealedPasscodeWhichStillOpensThroughTheFile) {
    sealAsTheAppDoes(kPasscode);
    EXPECT_TRUE(TouchIDManager::isTouchIDActivated());
    EXPECT_TRUE(TouchIDManager::isTouchIDAllowedToBeUsed());
    // Without a match the items stay shut.
    EXPECT_EQ(TouchIDManager::getPassword(nullptr), std::nullopt);
    EXPECT_EQ(TouchIDManager::getPassword(std::make_shared<platform::LAContext>()), std::nullopt);

    struct Case {
        const char* name;
        long answer;
        const char* outcome;
    };
    const Case cases[] = {
        {"rejected finger", platform::LAErrorAuthenticationFailed, "rejected"},
        {"cancelled prompt", platform::LAErrorUserCancel, "not counted"},
        {"matching finger", 0, "passcode:2468"},
    };
    ExtensionSharedGroupManager manager(ExtensionSharedGroupManager::dataURLInSharedContext());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setReader(c.answer);
        EXPECT_EQ(prompt(), c.outcome);
        EXPECT_FALSE(TouchIDManager::isPopUpOpen());
    }
    // The released passcode is an ordinary code for the check.
    EXPECT_TRUE(manager.isPasswordGood(kPasscode));
    EXPECT_EQ(manager.allItems().size(), 1u);
}

TEST_F(ExtensionFingerprintTest, ASealedPasscodeThatNoLongerFitsReleasesNothingThatOpens) {
    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    const Case cases[] = {
        // The app changed its passcode in the file but kept the old seal.
        {"old passcode", [] { sealAsTheAppDoes("1111"); }},
        // The sealing key is gone: the item cannot be opened.
        {"sealing key gone",
         [] {
             sealAsTheAppDoes(kPasscode);
             platform::KeychainQuery query;
             query.service = TouchIDManager::kKeyService;
             ASSERT_EQ(platform::Keychain::SecItemDelete(query), platform::errSecSuccess);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::KeychainQuery all;
        platform::Keychain::SecItemDelete(all);
        c.damage();
        setReader(0);
        const std::string outcome = prompt();
        ASSERT_EQ(outcome.rfind("passcode:", 0), 0u);
        ExtensionSharedGroupManager manager(ExtensionSharedGroupManager::dataURLInSharedContext());
        EXPECT_FALSE(manager.isPasswordGood(outcome.substr(std::string("passcode:").size())));
        EXPECT_TRUE(manager.allItems().empty());
    }
}

TEST_F(ExtensionFingerprintTest, TheSharedSwitchOffHidesTheFingerprintEvenWithASealedPasscode) {
    sealAsTheAppDoes(kPasscode, false);
    EXPECT_TRUE(TouchIDManager::isTouchIDAllowedToBeUsed());
    EXPECT_FALSE(TouchIDManager::isTouchIDActivated());
    // The extension changes nothing of the app's.
    EXPECT_FALSE(TouchIDManager::removePasswordFromKeychain());
    EXPECT_FALSE(TouchIDManager::savePassword("1111"));
    EXPECT_TRUE(TouchIDManager::isPasswordIntoKeychain());
}

}  // namespace
}  // namespace kestrin::test
