/*
 * Exercises the decoy passcode slot beside a main vault that is already set up under 2468. A test
 * defines a decoy code, then checks the slot's own answers, the decoy key file on disk and the
 * keys loaded after a login, so that the three cannot drift apart unnoticed. The registry's
 * fake-safe flag has to be set before a decoy login and cleared again before a main one. Refusals
 * are judged by the state left behind as well as by the return value.
 */
#include <algorithm>
#include <cerrno>

#include "crypto/DecoyCodeVerifier.h"
#include "crypto/PasswordTypes.h"
#include "store/Vault.h"
#include "tests/store/AuthenticationFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

class PasswordClassFakeTest : public AuthenticationTest {
protected:
    void SetUp() override {
        AuthenticationTest::SetUp();
        // A fatal failure here makes the framework skip the test body, so no decoy check runs
        // without a main vault under 2468.
        ASSERT_TRUE(setUpMain("2468", PasswordTypes::kFourDigit));
    }

    bool setUpDecoy(const std::string& code) {
        // The result is returned rather than asserted, because some tests expect the set-up to be
        // refused. The four empty texts are the recovery questions and answers.
        return fake->setPasswordForTheFirstTime(code, std::string(PasswordTypes::kFourDigit), "", "", "", "");
    }
    // The decoy login as the login screen runs it.
    static bool openDecoy(const std::string& code) {
        // The flag must be on before the login and stays on afterwards, even when the login fails.
        // A test that goes on to the main vault has to clear it itself.
        registry()->setFakeSafeState(true);
        return AuthenticationManagement::authenticateWithFakePassword(code);
    }

    // Obtained while the fixture object is constructed, hence before SetUp installs the main
    // passcode.
    std::shared_ptr<PasswordClassFake> fake = PasswordClass::fakePassword();
};

TEST_F(PasswordClassFakeTest, TheDecoyCodeOpensOnlyTheDecoyVault) {
    EXPECT_FALSE(fake->isFakeSafeAvailable());
    EXPECT_FALSE(fake->isPasswordGood(std::string("1357"), std::nullopt));
    ASSERT_TRUE(setUpDecoy("1357"));

    EXPECT_TRUE(fake->isFakeSafeAvailable());
    EXPECT_TRUE(fs::exists(EncFileManagement::fileAppFakeKeys()));
    EXPECT_EQ(fake->passwordType(), std::string(PasswordTypes::kFourDigit));
    // The type passed is not the one the code was set up with, yet the code matches: the type
    // argument does not decide this check.
    EXPECT_TRUE(fake->isPasswordGood(std::string("1357"), std::string(PasswordTypes::kTriPin)));
    EXPECT_FALSE(fake->isPasswordGood(std::string("2468"), std::nullopt));
    // Step 1 needs no answer in the main slot and gives the first question there; the decoy slot
    // has nothing to give even at that step.
    EXPECT_EQ(fake->getSecurityQuestionWithPreviousQuestion("", "", 1), std::nullopt);
    // The decoy store got its default categories.
    auto decoy = registry()->availableFakeContext();
    EXPECT_GT(registry()->categoryCountInContext(*decoy, nullptr), 0u);

    ASSERT_TRUE(openDecoy("1357"));
    auto visible = registry()->userAvailableFileContext();
    // The size is asserted because front() on an empty vector is undefined. Exactly one store also
    // means that no main store is visible during a decoy login.
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible.front()->name(), "FileContextFake");
    EXPECT_EQ(Vault::app()->authentication()->keyFilePath(), EncFileManagement::fileAppFakeKeys());
    EXPECT_TRUE(AuthenticationManagement::isAuthenticatedForContext(*decoy));
    // The decoy data key is not the main one.
    const SecureBytes decoyKey = Vault::app()->dataKeys()->availableKeys()->at(CryptoHelper::getDeviceID());
    // The decoy key is held in a local object, so it can still be compared after this logout has
    // closed the vault.
    AuthenticationManagement::logOut();

    // The main passcode does not open the decoy vault, nor the decoy code the main one.
    EXPECT_FALSE(openDecoy("2468"));
    // The failed decoy login left the flag on; the main logins below need it off.
    registry()->setFakeSafeState(false);
    EXPECT_FALSE(AuthenticationManagement::authenticateWithMainPassword(std::string("1357")));
    ASSERT_TRUE(AuthenticationManagement::authenticateWithMainPassword(std::string("2468")));
    // Both vaults file their data key under the same device ID, so the two values have to differ,
    // not just their places.
    EXPECT_FALSE(Vault::app()->dataKeys()->availableKeys()->at(CryptoHelper::getDeviceID()) == decoyKey);
    for (const auto& store : registry()->userAvailableFileContext()) EXPECT_NE(store->name(), "FileContextFake");
}

TEST_F(PasswordClassFakeTest, TheDecoyVaultKeyIsDerivedWithTheMainType) {
    // A decoy code set up under the main type opens; the decoy login never
    // uses the decoy type for its master key.
    ASSERT_TRUE(setUpDecoy("1357"));
    // Overwrites only the stored decoy type, after the set-up. The main tests expect 10000 for a
    // four digit type and 100 for kTriPin, so a login that followed this entry would miss the key
    // expected below.
    platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value(PasswordTypes::kTriPin),
                                                                PasswordClassFake::kFakePasswordTypeKey);
    EXPECT_TRUE(openDecoy("1357"));
    EXPECT_TRUE(*Vault::app()->masterKeys()->masterKey() == storeKey("1357", 10000));
}

TEST_F(PasswordClassFakeTest, TheCodeIsNeverStoredInAReadableForm) {
    // A long, distinctive text, so that a hit in a file cannot be chance as it could be with four
    // digits.
    const std::string code = "decoy-code-7319";
    ASSERT_TRUE(setUpDecoy(code));
    for (const auto& entry : fs::recursive_directory_iterator(root() / "device")) {
        if (!entry.is_regular_file()) continue;
        auto content = fileContent(entry.path());
        // A file that cannot be read fails the test instead of passing unsearched.
        ASSERT_TRUE(content);
        EXPECT_EQ(content->find(code), std::string::npos) << entry.path();
    }
    EXPECT_FALSE(platform::NSUserDefaults::standardUserDefaults()->hasStoredValue(
        DecoyCodeVerifier::kLegacyClearCodeKey));
    EXPECT_TRUE(fake->isPasswordGood(code, std::nullopt));
}

TEST_F(PasswordClassFakeTest, ASecondSetUpIsRefusedAndTheChangeRekeys) {
    ASSERT_TRUE(setUpDecoy("1357"));
    // The whole file is kept as bytes, so the later comparisons notice a partial rewrite too.
    const auto keysBefore = fileContent(EncFileManagement::fileAppFakeKeys());

    EXPECT_FALSE(setUpDecoy("9999"));
    EXPECT_EQ(reportedContexts(), std::vector<std::string>{"Decoy Safe"});
    EXPECT_EQ(fileContent(EncFileManagement::fileAppFakeKeys()), keysBefore);
    EXPECT_TRUE(fake->isPasswordGood(std::string("1357"), std::nullopt));
    EXPECT_FALSE(fake->isPasswordGood(std::string("9999"), std::nullopt));

    // A wrong old code changes nothing.
    EXPECT_FALSE(fake->changeCurrentPassword(std::string("0000"), std::string("9999"), std::nullopt, "", "", "", ""));
    EXPECT_EQ(fileContent(EncFileManagement::fileAppFakeKeys()), keysBefore);
    EXPECT_TRUE(fake->isPasswordGood(std::string("1357"), std::nullopt));

    ASSERT_TRUE(openDecoy("1357"));
    const SecureBytes decoyKey = Vault::app()->dataKeys()->availableKeys()->at(CryptoHelper::getDeviceID());
    AuthenticationManagement::logOut();

    // Switched off by hand first, so that the check after the change proves the change itself
    // switches it on again.
    fake->setFakeSafeAvailable(false);
    ASSERT_TRUE(fake->changeCurrentPassword(std::string("1357"), std::string("9999"), std::nullopt, "", "", "", ""));
    EXPECT_TRUE(fake->isFakeSafeAvailable());
    EXPECT_TRUE(fake->isPasswordGood(std::string("9999"), std::nullopt));
    EXPECT_FALSE(fake->isPasswordGood(std::string("1357"), std::nullopt));
    // The slot's check and a real login are tested separately, since a change that reached only
    // one of them would leave a code that matches but opens nothing, or the reverse.
    EXPECT_FALSE(openDecoy("1357"));
    ASSERT_TRUE(openDecoy("9999"));
    // The decoy vault keeps its data key, so its content stays readable.
    EXPECT_TRUE(Vault::app()->dataKeys()->availableKeys()->at(CryptoHelper::getDeviceID()) == decoyKey);
}

TEST_F(PasswordClassFakeTest, AFailedFirstSetUpIsReported) {
    // Installed after SetUp, so the main key file was written normally and only the decoy set-up
    // meets the full disk.
    Vault::app()->dataKeys()->setKeyFileWriter([](const fs::path&, const platform::Bytes&, platform::Error* e) {
        return platform::fail(e, platform::Error(platform::NSPOSIXErrorDomain, ENOSPC));
    });
    EXPECT_FALSE(setUpDecoy("1357"));
    EXPECT_EQ(reportedContexts(), std::vector<std::string>{"Decoy Safe"});
    EXPECT_FALSE(fake->isFakeSafeAvailable());
    EXPECT_FALSE(fake->hasFakeSafePasswordCode());
    EXPECT_FALSE(fs::exists(EncFileManagement::fileAppFakeKeys()));
}

TEST_F(PasswordClassFakeTest, RemovalForgetsTheDecoySafe) {
    ASSERT_TRUE(setUpDecoy("1357"));
    std::optional<bool> result;
    // The optional tells a completion that has not run from one that ran with false, which is what
    // the wait below depends on.
    fake->removeAssociatedContextWithCompletion([&](bool removed) { result = removed; });
    ASSERT_TRUE(settleUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    EXPECT_FALSE(fake->isFakeSafeAvailable());
    EXPECT_FALSE(fake->hasFakeSafePasswordCode());
    EXPECT_FALSE(fake->isPasswordGood(std::string("1357"), std::nullopt));
    EXPECT_FALSE(fake->getFakeSafePasswordCodeType());
    EXPECT_FALSE(fs::exists(EncFileManagement::fileAppFakeKeys()));
    EXPECT_FALSE(registry()->availableFakeContext());

    // Without an open decoy store: NO and nothing changes.
    result.reset();
    fake->removeAssociatedContextWithCompletion([&](bool removed) { result = removed; });
    // Asserted without waiting: when there is nothing to remove, the completion has to run before
    // the call returns.
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
}

}  // namespace
}  // namespace kestrin::test
