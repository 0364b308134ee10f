// A relaunch after a store replacement that ended between its two renames,
// or after a vault store's folder was lost (the default store, or the decoy
// store of a decoy safe in use): the store is put back from the folder set
// aside, the copy of a finished replacement is removed, and a store lost for
// good is reported as damage, never opened empty.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <tuple>

#include "shell/AppStartup.h"
#include "store/PasswordClass.h"
#include "store/PasswordClassFake.h"
#include "store/VaultInstallation.h"
#include "tests/store/AuthenticationFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

const char* const kVaultPasscode = "2468";
const char* const kDecoyCode = "1357";
const char* const kStoreMarker = "marker";

struct Interruption {
    const char* name;
    std::function<void(const fs::path& store, const fs::path& setAside)> apply;
    bool storeComesBack;  // the vault opens on its own folder again
};

// The store that the interruption hits, and how its vault opens.
struct VaultStore {
    const char* name;
    const char* storeName;
    const char* code;
    bool (*authenticate)(const std::optional<std::string>&, platform::Error*);
};

// The decoy login as the login screen runs it.
bool openDecoy(const std::optional<std::string>& code, platform::Error* error) {
    ContextManagement::sharedInstance()->setFakeSafeState(true);
    return AuthenticationManagement::authenticateWithFakePassword(code, error);
}

const VaultStore kDefaultStore{"Default", ContextManagement::kDefaultContextName, kVaultPasscode,
                               &AuthenticationManagement::authenticateWithMainPassword};
const VaultStore kDecoyStore{"Decoy", ContextManagement::kFakeContextName, kDecoyCode, &openDecoy};

class AppStartupInterruptedReplace : public AuthenticationTest,
                                     public ::testing::WithParamInterface<std::tuple<VaultStore, Interruption>> {
protected:
    // The process ends, the disk changes, and the app starts again.
    static void relaunchAfter(const std::function<void()>& change) {
        AuthenticationManagement::logOut();
        resetState();
        platform::NSUserDefaults::resetSharedInstances();
        change();
        AppStartup::startKestrinComponents();
    }
};

TEST_P(AppStartupInterruptedReplace, TheVaultComesBackOrIsReportedNeverOpenedEmpty) {
    const auto& [vault, interruption] = GetParam();
    ASSERT_TRUE(setUpMain(kVaultPasscode, "FourDigitController"));
    ASSERT_TRUE(PasswordClass::fakePassword()->setPasswordForTheFirstTime(kDecoyCode, "FourDigitController", "", "",
                                                                          "", ""));
    const fs::path store = VaultInstallation::storesFolder() / vault.storeName;
    const fs::path database = store / ContextObject::kDataBaseFileName;
    ASSERT_TRUE(fs::exists(database));
    const fs::path setAside = store.string() + ".replaced-0F6C2D8E-5B7A-4C1E-9D3F-2A4B6C8D0E1F";
    std::ofstream(store / kStoreMarker) << "the vault's own folder";

    relaunchAfter([&] { interruption.apply(store, setAside); });

    EXPECT_FALSE(fs::exists(setAside));
    EXPECT_TRUE(VaultInstallation::setAsideCopiesOf(store).empty());
    platform::Error error;
    const bool opened = vault.authenticate(std::string(vault.code), &error);
    if (interruption.storeComesBack) {
        EXPECT_TRUE(opened) << error.localizedDescription();
        EXPECT_TRUE(fs::exists(store / kStoreMarker));
        EXPECT_TRUE(reportedContexts().empty());
        return;
    }
    EXPECT_FALSE(opened);
    EXPECT_EQ(error.localizedDescription(), ContextManagement::kDamagedDatabaseMessage);
    EXPECT_FALSE(fs::exists(database)) << "no empty vault was made in its place";
    EXPECT_FALSE(ContextManagement::sharedInstance()->availableContextWithName(vault.storeName));
    EXPECT_TRUE(ContextManagement::sharedInstance()->isDatabaseDamaged(vault.storeName));
    const auto contexts = reportedContexts();
    EXPECT_NE(std::find(contexts.begin(), contexts.end(), ContextManagement::kOpenDBErrorContext), contexts.end());
}

// A decoy safe that was removed takes its store with it: the next launch
// makes the decoy store anew, and a decoy safe set up again in the same run
// opens on it, as on a device that never had one.
TEST_F(AppStartupInterruptedReplace, ARemovedDecoySafeIsMadeAgainNotReportedDamaged) {
    ASSERT_TRUE(setUpMain(kVaultPasscode, "FourDigitController"));
    ASSERT_TRUE(PasswordClass::fakePassword()->setPasswordForTheFirstTime(kDecoyCode, "FourDigitController", "", "",
                                                                          "", ""));
    std::optional<bool> removed;
    PasswordClassFake().removeAssociatedContextWithCompletion([&](bool ok) { removed = ok; });
    ASSERT_EQ(removed, true);
    ASSERT_TRUE(PasswordClass::fakePassword()->setPasswordForTheFirstTime(kDecoyCode, "FourDigitController", "", "",
                                                                          "", ""));
    EXPECT_TRUE(ContextManagement::sharedInstance()->availableFakeContext());
    PasswordClassFake().removeAssociatedContextWithCompletion([&](bool ok) { removed = ok; });
    ASSERT_EQ(removed, true);

    relaunchAfter([] {});
    EXPECT_TRUE(ContextManagement::sharedInstance()->availableFakeContext());
    EXPECT_TRUE(reportedContexts().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Interruptions, AppStartupInterruptedReplace,
    ::testing::Combine(
        ::testing::Values(kDefaultStore, kDecoyStore),
        ::testing::Values(
            // Set aside, the restored store not yet moved in: the folder is put back.
            Interruption{"BeforeTheRestoredStoreMovedIn",
                         [](const fs::path& store, const fs::path& setAside) { fs::rename(store, setAside); }, true},
            // The restored store in place, the former one still aside: the copy
            // goes once the store in place opened whole.
            Interruption{"BeforeTheCopyWasRemoved",
                         [](const fs::path& store, const fs::path& setAside) {
                             fs::copy(store, setAside, fs::copy_options::recursive);
                         },
                         true},
            // Nothing to put back: damage.
            Interruption{"StoreLostWithoutACopy", [](const fs::path& store, const fs::path&) { fs::remove_all(store); },
                         false})),
    [](const ::testing::TestParamInfo<std::tuple<VaultStore, Interruption>>& info) {
        return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
    });

}  // namespace
}  // namespace kestrin::test
