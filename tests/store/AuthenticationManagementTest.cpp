/*
 * Exercises login with the main passcode and logout against a real key file, and reads the outcome
 * from the objects hanging off the shared Vault and from the store registry. A test puts a key
 * file in place first, through setUpMain or in the old format by hand, because login only opens an
 * existing one. A successful login then fills the data keys, the master key, the login record with
 * its key file path, and the keys of the open stores; logout has to empty all of these again. The
 * tests hold pointers to key material across such a transition, which lets them tell a wiped
 * buffer from one that was merely replaced.
 */
#include "crypto/DataKeyManagement.h"
#include "crypto/KeyFileUpgrade.h"
#include "crypto/PasswordTypes.h"
#include "store/Vault.h"
#include "tests/store/AuthenticationFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

// Context kinds for which a login has to leave a temporary master key in ContextObjectFactory, and
// for which a logout has to remove both that key and its salt.
const char* const kTempKinds[] = {"FileContextDropbox", "FileContextiCloud", "FileContextCloudKit"};

// One row of the login test. The iteration count belongs to the type: storeKey repeats the
// derivation with it, so a type that used another count would give a different master key.
struct PasscodeCase {
    const char* type;
    const char* passcode;
    // A near miss: "2469" differs from "2468" in its last character only, and "correct horse" is
    // just the beginning of its passcode, so a check that stopped early would let it in.
    const char* wrong;
    int iterations;
};

class LoginByPasscodeType : public AuthenticationTest, public ::testing::WithParamInterface<PasscodeCase> {};

// The wrong passcode is tried before the first right one, so the empty keys found after it cannot
// be confused with the result of an earlier login.
TEST_P(LoginByPasscodeType, SetUpLogOutAndLogInRightAndWrong) {
    const PasscodeCase c = GetParam();
    ASSERT_TRUE(setUpMain(c.passcode, c.type));
    EXPECT_TRUE(fs::exists(EncFileManagement::fileAppKeys()));
    EXPECT_EQ(PasswordClass::mainPassword()->passwordType(), std::string(c.type));
    // The set-up does not log in.
    EXPECT_FALSE(AuthenticationManagement::isAuthenticated());

    // A wrong passcode: NO, and still locked with nothing loaded.
    EXPECT_FALSE(AuthenticationManagement::authenticateWithMainPassword(std::string(c.wrong)));
    EXPECT_FALSE(AuthenticationManagement::isAuthenticated());
    EXPECT_FALSE(Vault::app()->dataKeys()->availableKeys());
    EXPECT_FALSE(Vault::app()->masterKeys()->masterKey());
    EXPECT_FALSE(Vault::app()->authentication()->isLoggued());

    ASSERT_TRUE(AuthenticationManagement::authenticateWithMainPassword(std::string(c.passcode)));
    EXPECT_TRUE(AuthenticationManagement::isAuthenticated());
    EXPECT_TRUE(Vault::app()->authentication()->isLoggued());
    // The login record keeps the path of the key file that was opened, which tells a main session
    // from one of the decoy state.
    EXPECT_EQ(Vault::app()->authentication()->keyFilePath(), EncFileManagement::fileAppKeys());
    // The master key was derived with the type's iteration count.
    EXPECT_TRUE(*Vault::app()->masterKeys()->masterKey() == storeKey(c.passcode, c.iterations));
    // This device's data key is loaded and every open store has its master key.
    auto keys = Vault::app()->dataKeys()->availableKeys();
    // The map is dereferenced below, so the test has to stop here if it is absent.
    ASSERT_TRUE(keys);
    EXPECT_EQ(keys->size(), 1u);
    EXPECT_TRUE(keys->count(CryptoHelper::getDeviceID()));
    auto local = registry()->availableDefaultContext();
    EXPECT_TRUE(local->masterKey() == storeKey(c.passcode, c.iterations));
    // Only the presence of a key is claimed for the fake store, whereas the default store must
    // hold exactly the derived one.
    EXPECT_FALSE(registry()->availableFakeContext()->masterKey().empty());
    EXPECT_TRUE(AuthenticationManagement::isAuthenticatedForContext(*local));
    for (const char* kind : kTempKinds)
        EXPECT_TRUE(ContextObjectFactory::sharedInstance()->tempMasterKeyForContextName(kind)) << kind;

    // The keys work: a value sealed for this device opens again.
    auto sealed = Vault::app()->files()->encryptStringForDeviceRef(std::string("secret"),
                                                                                 CryptoHelper::getDeviceID());
    ASSERT_TRUE(sealed);
    AuthenticationManagement::logOut();
    EXPECT_FALSE(AuthenticationManagement::isAuthenticated());
    // With the keys gone, decryption answers an empty optional even though the sealed bytes and
    // the device name are unchanged.
    EXPECT_FALSE(Vault::app()->files()->decryptDataWithDeviceRef(sealed, CryptoHelper::getDeviceID()));
    // The second login has to bring back the same data key from the key file. Were a new one made
    // at each login, the value sealed in the first session would stay closed.
    ASSERT_TRUE(AuthenticationManagement::authenticateWithMainPassword(std::string(c.passcode)));
    EXPECT_EQ(Vault::app()->files()->decryptDataWithDeviceRef(sealed, CryptoHelper::getDeviceID()),
              std::string("secret"));
}

INSTANTIATE_TEST_SUITE_P(
    FourTypes, LoginByPasscodeType,
    ::testing::Values(PasscodeCase{"FourDigitController", "2468", "2469", 10000},
                      PasscodeCase{"LongPasswordController", "correct horse battery", "correct horse", 10000},
                      PasscodeCase{"Dad-UveViewController", "7R3G", "7R3B", 100},
                      PasscodeCase{"PatternLockController", "0-1-2-5-8", "0-1-2-5-7", 10000}),
    [](const ::testing::TestParamInfo<PasscodeCase>& info) {
        // GoogleTest accepts no hyphen in the name of a parameterised test, so
        // "Dad-UveViewController" becomes "DadUveViewController".
        std::string name = info.param.type;
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
        return name;
    });

using AuthenticationManagementTest = AuthenticationTest;

TEST_F(AuthenticationManagementTest, AWrongPasscodeWhileUnlockedLeavesEverythingAsItWas) {
    ASSERT_TRUE(setUpMain("2468", PasswordTypes::kFourDigit));
    ASSERT_TRUE(AuthenticationManagement::authenticateWithMainPassword(std::string("2468")));
    // These two are pointers to the live objects, while the store's key below is a copy by value.
    // The copy is needed so that the later comparison is not made against the same bytes.
    auto keysBefore = Vault::app()->dataKeys()->availableKeys();
    auto masterBefore = Vault::app()->masterKeys()->masterKey();
    const SecureBytes storeKeyBefore = registry()->availableDefaultContext()->masterKey();

    int announced = 0;
    // The observer is called before and after a change, with prior set on the first call. Adding
    // !prior counts 0 for that one and 1 for the second, so one complete announcement gives 1.
    auto token = Vault::app()->authentication()->addObserverForKey(
        AuthenticationManagement::kIsAuthenticatedKey, [&](const std::string&, bool prior) { announced += !prior; });
    EXPECT_FALSE(AuthenticationManagement::authenticateWithMainPassword(std::string("0000")));
    // A wrong passcode that is not empty still goes through one announcement, although the value
    // is true before and after it.
    EXPECT_EQ(announced, 1);

    EXPECT_TRUE(AuthenticationManagement::isAuthenticated());
    // Comparing the pointers shows that the very same map is still in place, not an equal one
    // loaded afresh.
    EXPECT_EQ(Vault::app()->dataKeys()->availableKeys(), keysBefore);
    EXPECT_EQ(Vault::app()->masterKeys()->masterKey(), masterBefore);
    // The same pointer alone would not prove much, since wiping zeroes the buffer in place. The
    // contents are therefore compared with the derived key too.
    EXPECT_TRUE(*masterBefore == storeKey("2468", 10000));
    EXPECT_TRUE(registry()->availableDefaultContext()->masterKey() == storeKeyBefore);
    EXPECT_TRUE(Vault::app()->authentication()->isLoggued());
    EXPECT_EQ(Vault::app()->authentication()->keyFilePath(), EncFileManagement::fileAppKeys());
}

TEST_F(AuthenticationManagementTest, ALoginWhileUnlockedWipesTheEarlierKeysFirst) {
    ASSERT_TRUE(setUpMain("2468", PasswordTypes::kFourDigit));
    ASSERT_TRUE(AuthenticationManagement::authenticateWithMainPassword(std::string("2468")));
    // Holding this pointer keeps the first session's buffer alive, so its bytes can be read after
    // the second login has replaced it.
    MasterKeyManagement::Key earlier = Vault::app()->masterKeys()->masterKey();
    // A weak pointer is needed here: a strong one would itself keep the map alive, and it could
    // not expire.
    std::weak_ptr<const DataKeyFactory::KeyMap> earlierKeys = Vault::app()->dataKeys()->availableKeys();

    ASSERT_TRUE(AuthenticationManagement::authenticateWithMainPassword(std::string("2468")));
    EXPECT_TRUE(earlierKeys.expired());
    // The passcode is the same in both sessions, so the keys are equal in value. Zeros here and
    // the full key in the next check show that the second login uses a buffer of its own.
    for (std::size_t i = 0; i < earlier->size(); ++i) ASSERT_EQ(earlier->data()[i], 0);
    EXPECT_TRUE(*Vault::app()->masterKeys()->masterKey() == storeKey("2468", 10000));
}

TEST_F(AuthenticationManagementTest, AMissingPasscodeAnswersNoAndAnnouncesNothing) {
    ASSERT_TRUE(setUpMain("2468", PasswordTypes::kFourDigit));
    int announced = 0;
    // Unlike the observer that skips prior calls, this one counts both, so a single complete
    // announcement gives 2.
    auto token = Vault::app()->authentication()->addObserverForKey(
        AuthenticationManagement::kIsAuthenticatedKey, [&](const std::string&, bool) { ++announced; });
    EXPECT_FALSE(AuthenticationManagement::authenticateWithMainPassword(std::nullopt));
    // An empty string is treated like an absent one: both are turned down before the first
    // announcement, whereas a wrong passcode with text in it is announced.
    EXPECT_FALSE(AuthenticationManagement::authenticateWithMainPassword(std::string()));
    EXPECT_EQ(announced, 0);
    EXPECT_TRUE(AuthenticationManagement::authenticateWithMainPassword(std::string("2468")));
    EXPECT_EQ(announced, 2);  // will change, did change
}

TEST_F(AuthenticationManagementTest, LogoutWipesEveryKeyAndTheTemporaryFolderButBackup) {
    ASSERT_TRUE(setUpMain("2468", PasswordTypes::kFourDigit));
    ASSERT_TRUE(AuthenticationManagement::authenticateWithMainPassword(std::string("2468")));

    // Three kinds of content are laid out: the BACKUP folder, which has to outlive the logout, and
    // a loose file and a folder of clear copies, which both have to go.
    const fs::path temp = EncFileManagement::dirTemp();
    fs::create_directories(temp / "BACKUP");
    std::ofstream(temp / "BACKUP" / "vault.vqbx") << "backup";
    std::ofstream(temp / "preview.pdf") << "decrypted copy";
    fs::create_directories(temp / "TEMP_UNENCRYPTED");
    std::ofstream(temp / "TEMP_UNENCRYPTED" / "photo.jpg") << "clear";

    MasterKeyManagement::Key master = Vault::app()->masterKeys()->masterKey();
    std::weak_ptr<const DataKeyFactory::KeyMap> dataKeys = Vault::app()->dataKeys()->availableKeys();
    // Without this check, a map that had not been loaded in the first place would pass as released
    // after the logout.
    ASSERT_FALSE(dataKeys.expired());
    // Created after the login, so the count covers the logout alone.
    Counter locked(AuthenticationManagement::kApplicationDidLockNotification);

    EXPECT_TRUE(AuthenticationManagement::logOut());

    // The master key's own buffer is zeros; the data keys were released (and
    // so wiped); every store and every cloud kind forgot its key.
    ASSERT_EQ(master->size(), 32u);
    for (std::size_t i = 0; i < master->size(); ++i) EXPECT_EQ(master->data()[i], 0) << i;
    EXPECT_FALSE(Vault::app()->masterKeys()->masterKey());
    EXPECT_TRUE(dataKeys.expired());
    EXPECT_FALSE(Vault::app()->dataKeys()->availableKeys());
    // The stores stay open and registered after a logout; what they lose is their master key,
    // which reads as empty.
    for (const auto& name : {ContextManagement::kDefaultContextName, ContextManagement::kFakeContextName,
                             ContextManagement::kSmartViewsContextName})
        EXPECT_TRUE(registry()->availableContextWithName(name)->masterKey().empty()) << name;
    for (const char* kind : kTempKinds) {
        EXPECT_FALSE(ContextObjectFactory::sharedInstance()->tempMasterKeyForContextName(kind)) << kind;
        EXPECT_FALSE(ContextObjectFactory::sharedInstance()->tempSaltForContextName(kind)) << kind;
    }

    EXPECT_FALSE(AuthenticationManagement::isAuthenticated());
    EXPECT_FALSE(Vault::app()->authentication()->isLoggued());
    EXPECT_FALSE(Vault::app()->authentication()->keyFilePath());
    EXPECT_FALSE(AuthenticationManagement::isAuthenticatedForContext(*registry()->availableDefaultContext()));
    EXPECT_FALSE(AuthenticationManagement::isAuthenticatedForContext(*registry()->availableFakeContext()));
    // The configuration store does not depend on a login: it counts as authenticated while locked,
    // and in the decoy state as well.
    EXPECT_TRUE(AuthenticationManagement::isAuthenticatedForContext(*registry()->availableConfigContext()));
    EXPECT_EQ(locked.count, 1);

    EXPECT_TRUE(fs::exists(temp / "BACKUP" / "vault.vqbx"));
    EXPECT_FALSE(fs::exists(temp / "preview.pdf"));
    EXPECT_FALSE(fs::exists(temp / "TEMP_UNENCRYPTED"));
}

TEST_F(AuthenticationManagementTest, TheOpenKeyFileMustBeTheOneOfTheDecoyState) {
    ASSERT_TRUE(setUpMain("2468", PasswordTypes::kFourDigit));
    ASSERT_TRUE(AuthenticationManagement::authenticateWithMainPassword(std::string("2468")));
    auto local = registry()->availableDefaultContext();
    EXPECT_TRUE(AuthenticationManagement::isAuthenticatedForContext(*local));
    // Only the state changes here. The session goes on with the main key file open, which no
    // longer fits the decoy state, so the default store stops counting as authenticated without a
    // logout.
    registry()->setFakeSafeState(true);
    EXPECT_FALSE(AuthenticationManagement::isAuthenticatedForContext(*local));
    EXPECT_TRUE(AuthenticationManagement::isAuthenticatedForContext(*registry()->availableConfigContext()));
    // In the decoy state the main passcode opens nothing: "fakekeys" is read.
    AuthenticationManagement::logOut();
    EXPECT_FALSE(AuthenticationManagement::authenticateWithFakePassword(std::string("2468")));
}

TEST_F(AuthenticationManagementTest, ALegacyKeyFileIsUpgradedAtLogin) {
    // The key file is built by hand in this test instead of by setUpMain, so the passcode type has
    // to be stored by hand too.
    platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value(PasswordTypes::kFourDigit),
                                                                PasswordTypes::kPasswordTypeKey);
    DataKeyFactory::KeyMap keys;
    keys.emplace(CryptoHelper::getDeviceID(), SecureBytes::fromString("0123456789ABCDEF0123456789ABCDEF"));
    const std::string legacyKey = MasterKeyManagement::DEPRECATED_generateKeyWithPassword(
        std::string("1357"));
    ASSERT_TRUE(
        DataKeyManagement().DEPRECATED_saveDataKeys(keys, legacyKey, EncFileManagement::fileAppKeys(), nullptr));
    // The passcode check can already read the old format, before any login has upgraded the file.
    EXPECT_TRUE(PasswordClass::mainPassword()->isPasswordGood(std::string("1357"), PasswordTypes::kFourDigit));

    EXPECT_FALSE(AuthenticationManagement::authenticateWithMainPassword(std::string("1358")));
    // A failed login must leave the file in its old format, so that the right passcode still opens
    // it afterwards.
    EXPECT_TRUE(KeyFileUpgrade::needUpgradeCryptoToVersion3(EncFileManagement::fileAppKeys()));

    ASSERT_TRUE(AuthenticationManagement::authenticateWithMainPassword(std::string("1357")));
    EXPECT_FALSE(KeyFileUpgrade::needUpgradeCryptoToVersion3(EncFileManagement::fileAppKeys()));
    // The upgrade has to carry the data key over unchanged. A new key would make everything sealed
    // with the old one unreadable.
    EXPECT_EQ(Vault::app()->dataKeys()->availableKeys()->at(CryptoHelper::getDeviceID()).toString(),
              "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_TRUE(PasswordClass::mainPassword()->isPasswordGood(std::string("1357"), PasswordTypes::kFourDigit));
}

}  // namespace
}  // namespace kestrin::test
