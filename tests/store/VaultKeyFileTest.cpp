/*
 * Checks which key file and passcode type belong to a store, and how a key file in the legacy
 * format is rewritten. The rewrite is reached by two routes, a login and a passcode change, and
 * both must leave the file byte for byte as it was when the passcode is wrong. Each test writes a
 * legacy file, keeps its bytes for comparison, and then reads the data key back with the passcode
 * to show that the upgrade kept it. A fault hook in the file manager makes a write fail just
 * before its rename.
 */
#include "store/Vault.h"
#include "store/VaultKeyFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "crypto/PasswordTypes.h"
#include "store/PasswordClassMain.h"
#include "tests/store/LegacyKeyFileFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

class VaultKeyFileTest : public LegacyKeyFileTest {
protected:
    void SetUp() override {
        LegacyKeyFileTest::SetUp();
        // This is the type expected for the main key file, and the fallback for the decoy file
        // while its slot has none.
        platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value(PasswordTypes::kFourDigit),
                                                                    PasswordTypes::kPasswordTypeKey);
    }
    void TearDown() override {
        // The hook is static and would outlive the test that set it, so it is cleared here even
        // when a test ends early.
        platform::NSFileManager::setFaultBeforeRename(nullptr);
        LegacyKeyFileTest::TearDown();
    }
    // Looks only at the key file's own folder, for "~temp" anywhere in a name.
    static void expectNoTemporaryCopy(const fs::path& keyFile) {
        for (const auto& entry : fs::directory_iterator(keyFile.parent_path()))
            EXPECT_EQ(entry.path().filename().string().find("~temp"), std::string::npos) << entry.path();
    }
    static void expectOwnerOnly(const fs::path& keyFile) {
        struct stat info {};
        ASSERT_EQ(::stat(keyFile.c_str(), &info), 0);
        // The mask drops the file type bits: a regular file with mode 0100600 gives 0600, while
        // one readable by its group gives 0640 and fails.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
};

TEST_F(VaultKeyFileTest, OneRuleNamesTheKeyFileAndItsType) {
    const fs::path keys = EncFileManagement::fileAppKeys();
    const fs::path fakeKeys = EncFileManagement::fileAppFakeKeys();
    struct Case {
        std::optional<std::string> store;
        bool decoyState;
        fs::path expected;
    };
    // A named store decides by its name alone, so the default store gives the main file even in
    // the decoy state. Only without a name does the state count: false gives the main file, true
    // the decoy file.
    const std::vector<Case> cases = {
        {ContextManagement::kDefaultContextName, false, keys}, {ContextManagement::kDefaultContextName, true, keys},
        {ContextManagement::kFakeContextName, false, fakeKeys}, {ContextManagement::kFakeContextName, true, fakeKeys},
        {"FileContextCloudKit", true, keys},                     {std::nullopt, false, keys},
        {std::nullopt, true, fakeKeys},
    };
    for (const auto& c : cases) {
        registry()->setFakeSafeState(c.decoyState);
        EXPECT_EQ(VaultKeyFile::keyFileForContextNamed(c.store, *registry()), c.expected)
            << c.store.value_or("no store") << " decoy " << c.decoyState;
    }
    // The loop ends in the decoy state. It has to be switched off, since the null context below is
    // resolved by that state and must give the main file.
    registry()->setFakeSafeState(false);
    EXPECT_EQ(VaultKeyFile::keyFileForContext(registry()->availableFakeContext().get(), *registry()), fakeKeys);
    EXPECT_EQ(VaultKeyFile::keyFileForContext(nullptr, *registry()), keys);

    // The decoy file is sealed with the decoy slot's type, the main type when it has none.
    EXPECT_EQ(VaultKeyFile::passwordTypeForKeyFile(fakeKeys), std::string(PasswordTypes::kFourDigit));
    // Set only after the fallback was checked above. From here the decoy file follows its own
    // slot, while the main file keeps its type.
    PasswordClass::fakePassword()->setFakeSafePasswordCodeType(std::string(PasswordTypes::kTriPin));
    EXPECT_EQ(VaultKeyFile::passwordTypeForKeyFile(fakeKeys), std::string(PasswordTypes::kTriPin));
    EXPECT_EQ(VaultKeyFile::passwordTypeForKeyFile(keys), std::string(PasswordTypes::kFourDigit));
}

TEST_F(VaultKeyFileTest, ALegacyKeyFileIsUpgradedAtLoginOnlyWithTheGoodPasscodeAndAtomically) {
    const fs::path keys = EncFileManagement::fileAppKeys();
    writeLegacyKeyFile(keys, "1357");
    const auto before = fileContent(keys);

    // The wrong passcodes differ in the last digit, are empty, or extend the right one by a digit,
    // so neither a partial nor a prefix match can pass.
    for (const std::string wrong : {"1358", "", "13570"}) {
        EXPECT_FALSE(AuthenticationManagement::authenticateWithMainPassword(wrong)) << wrong;
        EXPECT_EQ(fileContent(keys), before) << wrong;
        EXPECT_TRUE(VaultKeyFile::needUpgradeCryptoToVersion3(keys));
    }

    // The rewrite fails before its rename: the login fails and the legacy
    // file is whole (put back from its copy), still pending for the next login.
    auto faults = std::make_shared<int>(1);
    // The counter starts at 1: the first call finds 1 > 0 and returns EIO, the second finds 0 and
    // returns no fault. Only one rename fails, so restoring the file is not hindered. The counter
    // is shared, so copies of the hook count together.
    platform::NSFileManager::setFaultBeforeRename([faults](const fs::path&) { return (*faults)-- > 0 ? EIO : 0; });
    EXPECT_FALSE(AuthenticationManagement::authenticateWithMainPassword(std::string("1357")));
    platform::NSFileManager::setFaultBeforeRename(nullptr);
    EXPECT_EQ(fileContent(keys), before);
    EXPECT_TRUE(VaultKeyFile::needUpgradeCryptoToVersion3(keys));
    expectNoTemporaryCopy(keys);

    ASSERT_TRUE(AuthenticationManagement::authenticateWithMainPassword(std::string("1357")));
    EXPECT_FALSE(VaultKeyFile::needUpgradeCryptoToVersion3(keys));
    EXPECT_EQ(readWith(keys, "1357", PasswordTypes::kFourDigit), kDataKey);
    // The key held in memory after the login must be the one in the file, not a newly made key.
    EXPECT_EQ(Vault::app()->dataKeys()->availableKeys()->at(CryptoHelper::getDeviceID()).toString(), kDataKey);
    expectOwnerOnly(keys);
    expectNoTemporaryCopy(keys);
}

TEST_F(VaultKeyFileTest, APasscodeChangeUpgradesTheLegacyKeyFileFirstWithTheCurrentPasscode) {
    const fs::path keys = EncFileManagement::fileAppKeys();
    writeLegacyKeyFile(keys, "1357");
    const auto before = fileContent(keys);
    auto main = PasswordClass::mainPassword();

    // A wrong current passcode must stop the change before the upgrade, so the legacy bytes stay.
    EXPECT_FALSE(main->changeCurrentPassword(std::string("9999"), std::string("2468"),
                                             std::string(PasswordTypes::kFourDigit), "", "", "", ""));
    EXPECT_EQ(fileContent(keys), before);

    ASSERT_TRUE(main->changeCurrentPassword(std::string("1357"), std::string("2468"),
                                            std::string(PasswordTypes::kFourDigit), "", "", "", ""));
    EXPECT_FALSE(VaultKeyFile::needUpgradeCryptoToVersion3(keys));
    // The data key is the same as before; only the passcode that opens the file has changed, and
    // the old one no longer does.
    EXPECT_EQ(readWith(keys, "2468", PasswordTypes::kFourDigit), kDataKey);
    EXPECT_FALSE(readWith(keys, "1357", PasswordTypes::kFourDigit));
    expectOwnerOnly(keys);
}

}  // namespace
}  // namespace kestrin::test
