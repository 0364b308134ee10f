#include "auth/UnlockService.h"

#include <filesystem>
#include <string>
#include <vector>

#include "auth/TouchIDManager.h"
#include "crypto/PasswordTypes.h"
#include "store/Vault.h"
#include "tests/store/AuthenticationFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using Verdict = LoginCodeChecker::Verdict;

constexpr const char* kMain = "2468";
constexpr const char* kDecoy = "1357";

// What an unlock cost, counted through the service's seams: master keys
// derived and key files read (each moved away once read).
struct Costs {
    int derivations = 0;
    std::vector<fs::path> reads;
};

// A device with the main passcode, a decoy code and Touch ID switched on, the
// stored fingerprint copy removed so that a test sees whether an unlock
// stores it again.
class UnlockServiceTest : public AuthenticationTest {
protected:
    void SetUp() override {
        AuthenticationTest::SetUp();
        ASSERT_TRUE(setUpMain(kMain, PasswordTypes::kFourDigit));
        ASSERT_TRUE(PasswordClass::fakePassword()->setPasswordForTheFirstTime(
            std::string(kDecoy), std::string(PasswordTypes::kFourDigit), "", "", "", ""));
        ASSERT_TRUE(TouchIDManager::activateTouchIDWithPassword(kMain));
        ASSERT_TRUE(TouchIDManager::removePasswordFromKeychain());
        ASSERT_FALSE(TouchIDManager::isPasswordIntoKeychain());
    }

    UnlockService countingService() {
        return UnlockService(
            true,
            [this](const std::string& code, const std::optional<std::string>& type) {
                ++costs.derivations;
                return MasterKeyManagement::generateKeyDataWithPassword(code, type);
            },
            [this](const fs::path& path) {
                costs.reads.push_back(path);
                VaultKeyFileDamage::Reading reading = VaultKeyFileDamage::read(path);
                // Moved away once read: a login that read it again would find no key file.
                if (reading.exists) fs::rename(path, fs::path(path.string() + ".read"));
                return reading;
            });
    }

    Costs costs;
};

struct UnlockCase {
    const char* name;
    std::vector<std::string> readings;  // the readings of one entry, in order
    Verdict verdict;
    std::string matched;
    int derivations;
    bool readsDecoyKeys;  // besides the main key file, read once
    bool storesFingerprintCopy;
};

class UnlockCostTest : public UnlockServiceTest, public ::testing::WithParamInterface<UnlockCase> {};

// Each reading is derived once and the main key file read once, whatever the
// verdict; the key derived and the keys read are those the login installs.
TEST_P(UnlockCostTest, OneDerivationPerReadingAndOneReadOfTheKeyFile) {
    const UnlockCase& c = GetParam();
    const bool opens = c.verdict == Verdict::Good || c.verdict == Verdict::Decoy;
    std::string matched;
    EXPECT_EQ(countingService().checkCandidates(c.readings, matched), c.verdict);
    EXPECT_EQ(matched, c.matched);

    EXPECT_EQ(costs.derivations, c.derivations);
    std::vector<fs::path> reads = {EncFileManagement::fileAppKeys()};
    if (c.readsDecoyKeys) reads.push_back(EncFileManagement::fileAppFakeKeys());
    EXPECT_EQ(costs.reads, reads);

    EXPECT_EQ(AuthenticationManagement::isAuthenticated(), opens);
    EXPECT_EQ(TouchIDManager::isPasswordIntoKeychain(), c.storesFingerprintCopy);
    if (!opens) return;
    EXPECT_EQ(registry()->fakeSafeState(), c.verdict == Verdict::Decoy);
    EXPECT_EQ(Vault::app()->authentication()->keyFilePath(), reads.back());
    // The stores salted with the device identifier hold the master key itself.
    const auto masterKey = Vault::app()->masterKeys()->masterKey();
    ASSERT_TRUE(masterKey);
    EXPECT_TRUE(*masterKey == storeKey(c.matched, 10000));
    EXPECT_TRUE(registry()->availableDefaultContext()->masterKey() == *masterKey);
    EXPECT_TRUE(registry()->availableFakeContext()->masterKey() == *masterKey);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, UnlockCostTest,
    ::testing::Values(UnlockCase{"MainPasscode", {kMain}, Verdict::Good, kMain, 1, false, true},
                      UnlockCase{"MainPasscodeReadLast", {"1111", "0000", kMain}, Verdict::Good, kMain, 3, false, true},
                      // The decoy code's key, derived for the main check, opens the decoy vault.
                      UnlockCase{"DecoyCode", {kDecoy}, Verdict::Decoy, kDecoy, 1, true, false},
                      // Every reading is tried as the main passcode before any as the decoy code.
                      UnlockCase{"DecoyAmongReadings", {kDecoy, "0000"}, Verdict::Decoy, kDecoy, 2, true, false},
                      UnlockCase{"MainBeforeDecoy", {kDecoy, kMain}, Verdict::Good, kMain, 2, false, true},
                      UnlockCase{"WrongCode", {"0000"}, Verdict::Wrong, "", 1, false, false},
                      UnlockCase{"EmptyEntry", {""}, Verdict::Wrong, "", 0, false, false}),
    [](const ::testing::TestParamInfo<UnlockCase>& info) { return std::string(info.param.name); });

// A right passcode whose vault cannot be opened (its database found damaged
// at launch) is told apart from a wrong code: Refused, reported, nothing loaded.
TEST_F(UnlockServiceTest, ARightPasscodeWhoseVaultCannotOpenIsRefused) {
    const fs::path database = registry()->availableDefaultContext()->dataBasePath();
    resetState();
    const std::string junk = std::string(4096, 'j') + "not a database";
    ASSERT_TRUE(platform::NSFileManager::writeAtomically(database, platform::Bytes(junk.begin(), junk.end())));
    registry()->startAllDB();
    ASSERT_TRUE(registry()->isDatabaseDamaged(ContextManagement::kDefaultContextName));
    ErrorManagement::clearRecordedReports();

    EXPECT_EQ(countingService().checkCode(kMain), Verdict::Refused);
    EXPECT_FALSE(AuthenticationManagement::isAuthenticated());
    EXPECT_EQ(reportedContexts(), std::vector<std::string>{AuthenticationManagement::kLoginErrorContext});
    EXPECT_EQ(costs.derivations, 1);
}

}  // namespace
}  // namespace kestrin::test
