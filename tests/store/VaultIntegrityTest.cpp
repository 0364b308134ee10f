// A vault opens only when it is whole: a damaged database or a key file that
// lost this device's entry is reported at login, never shown as an empty or
// unreadable vault, and the damaged file is left as it was.
#include "crypto/PasswordTypes.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "store/CATEGORY.h"
#include "store/Vault.h"
#include "tests/store/AuthenticationFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPasscode = "2468";
constexpr const char* kType = "FourDigitController";

class VaultIntegrityTest : public AuthenticationTest {
protected:
    // A category of the local store sealed for `device`, saved.
    static void addSealedCategory(const std::string& device) {
        auto local = registry()->availableDefaultContext();
        auto category =
            std::dynamic_pointer_cast<CATEGORY>(local->moc()->insertNewObjectForEntityForName(CATEGORY::kEntityName));
        ASSERT_TRUE(category);
        category->setcategoryId("SEALED");
        category->setNAME("Sealed");
        category->setENCRYPT_DEVICE(device);
        platform::Error error;
        ASSERT_TRUE(local->moc()->save(&error)) << error.localizedDescription();
    }

    // Stores reopened as at the next launch.
    static void relaunch() {
        resetState();
        registry()->startAllDB();
    }

    static bool reported(const std::string& description) {
        for (const auto& report : ErrorManagement::recordedReports())
            if (report.error && report.error->localizedDescription() == description) return true;
        return false;
    }
};

struct DamagedFile {
    const char* name;
    // The damaged content, made from the healthy database's bytes.
    std::string (*damage)(const std::string& healthy);
};

class DamagedDatabase : public VaultIntegrityTest, public ::testing::WithParamInterface<DamagedFile> {};

TEST_P(DamagedDatabase, IsReportedKeptAsItIsAndRefusesTheLogin) {
    ASSERT_TRUE(setUpMain(kPasscode, kType));
    const fs::path database = registry()->availableDefaultContext()->dataBasePath();
    resetState();
    const auto healthy = fileContent(database);
    ASSERT_TRUE(healthy && healthy->size() > 8192);
    const std::string damaged = GetParam().damage(*healthy);
    ASSERT_TRUE(platform::NSFileManager::writeAtomically(database, platform::Bytes(damaged.begin(), damaged.end())));

    registry()->startAllDB();
    // Never opened as an empty vault, and the file is left exactly as it was.
    EXPECT_FALSE(registry()->availableDefaultContext());
    EXPECT_TRUE(registry()->isDatabaseDamaged(ContextManagement::kDefaultContextName));
    EXPECT_FALSE(registry()->isDatabaseDamaged(ContextManagement::kFakeContextName));
    EXPECT_TRUE(reported(ContextManagement::kDamagedDatabaseMessage));
    EXPECT_EQ(fileContent(database), damaged);

    // The right passcode is told why the vault does not open.
    platform::Error error;
    EXPECT_FALSE(AuthenticationManagement::authenticateWithMainPassword(std::string(kPasscode), &error));
    EXPECT_EQ(error.localizedDescription(), ContextManagement::kDamagedDatabaseMessage);
    EXPECT_FALSE(AuthenticationManagement::isAuthenticated());
    EXPECT_FALSE(Vault::app()->authentication()->isLoggued());
    EXPECT_EQ(fileContent(database), damaged);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedDatabase,
    ::testing::Values(DamagedFile{"Empty", [](const std::string&) { return std::string(); }},
                      DamagedFile{"Junk",
                                  [](const std::string&) { return std::string(4096, 'j') + "not a database"; }},
                      DamagedFile{"Cut", [](const std::string& healthy) { return healthy.substr(0, 8192); }}),
    [](const ::testing::TestParamInfo<DamagedFile>& info) { return std::string(info.param.name); });

TEST_F(VaultIntegrityTest, AHealthyStoreStillOpensAndAMissingOneIsStillCreated) {
    ASSERT_TRUE(setUpMain(kPasscode, kType));
    addSealedCategory(CryptoHelper::getDeviceID());
    const fs::path smartViews = registry()->availableSmartViews()->dataBasePath();
    relaunch();
    ASSERT_TRUE(platform::NSFileManager::removeItemAtPath(smartViews));
    relaunch();
    EXPECT_TRUE(registry()->availableDefaultContext());
    EXPECT_TRUE(registry()->availableSmartViews()) << "a store that has no file yet is created";
    EXPECT_TRUE(fs::exists(smartViews));
    EXPECT_TRUE(ErrorManagement::recordedReports().empty());
    EXPECT_TRUE(AuthenticationManagement::authenticateWithMainPassword(std::string(kPasscode)));
}

struct KeyFileCase {
    const char* name;
    bool sealedForThisDevice;  // else for the device whose key the file holds
    bool opens;
};

class KeyFileWithAForeignEntry : public VaultIntegrityTest, public ::testing::WithParamInterface<KeyFileCase> {};

TEST_P(KeyFileWithAForeignEntry, OpensOnlyWhenNothingIsSealedForThisDevice) {
    const KeyFileCase c = GetParam();
    ASSERT_TRUE(setUpMain(kPasscode, kType));
    const std::string foreign = "0A1B2C3D-FOREIGN-DEVICE";
    addSealedCategory(c.sealedForThisDevice ? CryptoHelper::getDeviceID() : foreign);
    // The file's only entry now sits under another identifier (a damaged name,
    // or the keys of the device this one joined).
    const fs::path keyFile = EncFileManagement::fileAppKeys();
    auto master = MasterKeyManagement::generateKeyDataWithPassword(std::string(kPasscode),
                                                                                      std::string(kType));
    ASSERT_TRUE(master);
    auto keys = DataKeyFactory::getDataKeysFromFileAtPath(keyFile, master->span());
    ASSERT_TRUE(keys && keys->size() == 1);
    DataKeyFactory::KeyMap moved;
    moved.emplace(foreign, std::move(keys->begin()->second));
    platform::Error error;
    ASSERT_TRUE(Vault::app()->dataKeys()->saveDataKeys(moved, master->span(), keyFile, &error))
        << error.localizedDescription();
    const auto before = fileContent(keyFile);
    relaunch();

    const bool opened = AuthenticationManagement::authenticateWithMainPassword(std::string(kPasscode), &error);
    EXPECT_EQ(opened, c.opens);
    EXPECT_EQ(AuthenticationManagement::isAuthenticated(), c.opens);
    if (!c.opens) {
        EXPECT_EQ(error.localizedDescription(), AuthenticationManagement::kDamagedKeyFileMessage);
        EXPECT_TRUE(reported(AuthenticationManagement::kDamagedKeyFileMessage));
        EXPECT_FALSE(Vault::app()->dataKeys()->availableKeys());
    }
    EXPECT_EQ(fileContent(keyFile), before) << "the key file is never rewritten by a login";
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyFileWithAForeignEntry,
                         ::testing::Values(KeyFileCase{"DamagedIdentifier", true, false},
                                           KeyFileCase{"JoinedWithAnotherDevicesKeys", false, true}),
                         [](const ::testing::TestParamInfo<KeyFileCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace kestrin::test
