/*
 * Checks how the passcode is kept in the keychain for Touch ID: stored on activation, released
 * only to a context that saw a match, rewritten from an older form, and removed on deactivation. A
 * test first sets the simulated reader's availability and next answer, then calls the manager and
 * looks at the outcome from two sides, through the manager and by direct keychain queries. Those
 * direct queries show that the protection lies in the stored items themselves and not just in the
 * manager's own checks.
 */
#include "auth/TouchIDManager.h"

#include <algorithm>
#include <atomic>

#include "crypto/CryptoHelper.h"
#include "crypto/NSMutableData+Crypto.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/security/Keychain.h"
#include "store/EncFileManagement.h"
#include "tests/ui/auth/LoginScreenFixture.h"

namespace kestrin::test {
namespace {

using platform::BiometricSettings;

class TouchIDManagerTest : public LoginScreenTest {
protected:
    // The answer 0 makes the next prompt a match; an LAError code makes it fail with that error.
    static void setReader(bool available, long nextAnswer) {
        BiometricSettings settings;
        settings.available = available;
        settings.nextAnswer = nextAnswer;
        ASSERT_TRUE(BiometricSettings::save(settings));
    }
    // A context that saw a match, as after a successful prompt.
    static std::shared_ptr<platform::LAContext> matchedContext() {
        // The reader must be set to match beforehand, because the reply's result is ignored here:
        // a refusal would end the wait just as well and hand back a context without a match.
        auto context = std::make_shared<platform::LAContext>();
        std::atomic<bool> answered{false};
        context->evaluatePolicy(platform::LAPolicyDeviceOwnerAuthenticationWithBiometrics, "",
                                [&](bool, const platform::Error&) { answered = true; });
        // The reply writes to a local variable by reference, so the function must not return
        // before it has come. The flag is atomic because the reply may arrive on another thread.
        EXPECT_TRUE(waitFor([&] { return answered.load(); }));
        return context;
    }
    static std::vector<platform::KeychainItem> items(const char* service) {
        platform::KeychainQuery query;
        query.service = service;
        // Without asking for the data, protected items can be listed and counted with no
        // fingerprint match.
        query.returnData = false;
        std::vector<platform::KeychainItem> found;
        platform::Keychain::SecItemCopyAllMatching(query, &found);
        return found;
    }
    static bool containsBytes(const platform::Bytes& data, const std::string& text) {
        return std::search(data.begin(), data.end(), text.begin(), text.end()) != data.end();
    }
    // Reads the switch from the app group's defaults, separate from the standard ones; a missing
    // value counts as off.
    static bool sharedSwitch() {
        return platform::NSUserDefaults::suite(EncFileManagement::kAppGroupIdentifier)
            ->objectForKey(TouchIDManager::kUseTouchIDKey)
            .boolOr(false);
    }
};

TEST_F(TouchIDManagerTest, ThePasscodeIsReleasedOnlyAfterAFingerprintMatch) {
    setReader(true, 0);
    ASSERT_TRUE(TouchIDManager::activateTouchIDWithPassword(kPasscode));
    EXPECT_TRUE(TouchIDManager::isTouchIDActivated());
    EXPECT_TRUE(sharedSwitch());
    EXPECT_TRUE(TouchIDManager::isPasswordIntoKeychain());
    EXPECT_TRUE(platform::NSUserDefaults::standardUserDefaults()->objectForKey(TouchIDManager::kLastStoredKey).string());

    // The keychain withholds both items without a match.
    EXPECT_EQ(TouchIDManager::getPassword(), std::nullopt);
    // Having a context is not enough: this one is new and has seen no match.
    EXPECT_EQ(TouchIDManager::getPassword(std::make_shared<platform::LAContext>()), std::nullopt);
    platform::KeychainQuery raw;
    raw.service = TouchIDManager::kService;
    // Asks the keychain directly, past the manager, so the refusal is shown to come from the
    // item's own protection.
    EXPECT_EQ(platform::Keychain::SecItemCopyMatching(raw, nullptr), platform::errSecAuthFailed);

    auto context = matchedContext();
    EXPECT_EQ(TouchIDManager::getPassword(context), std::string(kPasscode));
    // What the item holds is sealed: neither the passcode nor its device-identifier form.
    raw.authenticationContext = context;
    platform::KeychainItem item;
    ASSERT_EQ(platform::Keychain::SecItemCopyMatching(raw, &item), platform::errSecSuccess);
    EXPECT_FALSE(containsBytes(item.data, kPasscode));
    // Rebuilds the older form for comparison: the four bytes of "2468", encrypted in place with
    // the device identifier as the key.
    platform::Bytes olderForm(kPasscode, kPasscode + 4);
    const std::string deviceID = CryptoHelper::getDeviceID();
    ASSERT_TRUE(Crypto::encryptWithBinaryKey(olderForm, platform::Bytes(deviceID.begin(), deviceID.end())));
    EXPECT_NE(item.data, olderForm);
    EXPECT_TRUE(item.requiresBiometry);
    EXPECT_EQ(item.accessible, platform::kSecAttrAccessibleWhenPasscodeSetThisDeviceOnly);
}

TEST_F(TouchIDManagerTest, AnItemOfTheOlderFormIsReadOnceAfterAMatchAndSealedAgain) {
    setReader(true, 0);
    const std::string deviceID = CryptoHelper::getDeviceID();
    // Puts an older item straight into the keychain, without the biometry requirement, as
    // activation would no longer write it.
    platform::KeychainItem older;
    older.service = TouchIDManager::kService;
    older.accessGroup = TouchIDManager::kAccessGroup;
    older.accessible = platform::kSecAttrAccessibleWhenPasscodeSetThisDeviceOnly;
    older.data = platform::Bytes(kPasscode, kPasscode + 4);
    ASSERT_TRUE(Crypto::encryptWithBinaryKey(older.data, platform::Bytes(deviceID.begin(), deviceID.end())));
    ASSERT_EQ(platform::Keychain::SecItemAdd(older), platform::errSecSuccess);

    EXPECT_EQ(TouchIDManager::getPassword(), std::nullopt) << "never without a match, even in the older form";
    EXPECT_EQ(TouchIDManager::getPassword(matchedContext()), std::string(kPasscode));
    auto rewritten = items(TouchIDManager::kService);
    // Exactly one item means that the sealed form replaced the older one and was not added beside
    // it. The key item, absent at the start, now exists too.
    ASSERT_EQ(rewritten.size(), 1u);
    EXPECT_TRUE(rewritten.front().requiresBiometry);
    EXPECT_EQ(items(TouchIDManager::kKeyService).size(), 1u);
    EXPECT_EQ(TouchIDManager::getPassword(), std::nullopt);
    // A second read after a new match proves that the rewritten item can be opened again.
    EXPECT_EQ(TouchIDManager::getPassword(matchedContext()), std::string(kPasscode));
}

TEST_F(TouchIDManagerTest, DeactivationRemovesTheItemsEvenWithTheReaderGone) {
    setReader(true, 0);
    ASSERT_TRUE(TouchIDManager::activateTouchIDWithPassword(kPasscode));
    int removedNotices = 0;
    auto token = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        TouchIDManager::kPasswordRemovedNotification, nullptr, [&](const platform::NSNotification&) { ++removedNotices; });
    // The reader disappears after activation, so removal has to work without any fingerprint.
    setReader(false, 0);
    EXPECT_TRUE(TouchIDManager::deactivateTouchID());
    EXPECT_TRUE(items(TouchIDManager::kService).empty());
    EXPECT_TRUE(items(TouchIDManager::kKeyService).empty());
    EXPECT_FALSE(TouchIDManager::isTouchIDActivated());
    EXPECT_FALSE(sharedSwitch());
    EXPECT_TRUE(platform::NSUserDefaults::standardUserDefaults()->objectForKey(TouchIDManager::kLastStoredKey).isNull());
    // Two items are removed, but observers hear of it once.
    EXPECT_EQ(removedNotices, 1);
    // Without a reader nothing is stored.
    EXPECT_FALSE(TouchIDManager::savePassword(kPasscode));
    EXPECT_FALSE(TouchIDManager::isPasswordIntoKeychain());
}

// The reader's answer and the full list of callbacks it must lead to; an extra callback fails the
// comparison as much as a wrong one.
struct PromptCase {
    const char* name;
    long answer;
    std::vector<std::string> outcome;
};

TEST_F(TouchIDManagerTest, APromptAnswersOnceAndASecondRequestMeanwhileIsDropped) {
    ASSERT_TRUE(TouchIDManager::savePassword(kPasscode));
    const std::vector<PromptCase> cases = {
        {"match", 0, {"success:2468"}},
        {"fingerprint rejected", platform::LAErrorAuthenticationFailed, {"failure:rejected"}},
        {"cancelled", platform::LAErrorUserCancel, {"failure:other"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setReader(true, c.answer);
        std::vector<std::string> outcome;
        auto success = [&](const std::string& password) { outcome.push_back("success:" + password); };
        auto failure = [&](bool rejected) { outcome.push_back(rejected ? "failure:rejected" : "failure:other"); };
        TouchIDManager::promptTouchIDWithBlock(success, failure);
        EXPECT_TRUE(TouchIDManager::isPopUpOpen());
        // Asked while the first prompt is still open. If this request were served too, outcome
        // would hold two entries instead of one.
        TouchIDManager::promptTouchIDWithBlock(success, failure);
        settle(LoginController::kTouchIDPromptDelay);
        EXPECT_TRUE(waitFor([&] { return !outcome.empty(); }));
        // Leaves time for a late second callback to show up before the list is compared. The
        // callbacks hold outcome by reference, so they also have to be over before this round
        // ends.
        settle(1);
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_FALSE(TouchIDManager::isPopUpOpen());
    }
}

}  // namespace
}  // namespace kestrin::test
