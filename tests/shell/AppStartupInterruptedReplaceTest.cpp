// A relaunch after a store replacement that ended between its two renames,
// or after the default store's folder was lost: the vault is put back from
// the folder set aside, the copy of a finished replacement is removed, and a
// store lost for good is reported as damage, never opened empty.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "shell/AppStartup.h"
#include "store/VaultInstallation.h"
#include "tests/store/AuthenticationFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

const char* const kVaultPasscode = "2468";
const char* const kStoreMarker = "marker";

struct Interruption {
    const char* name;
    std::function<void(const fs::path& store, const fs::path& setAside)> apply;
    bool storeComesBack;  // the vault opens on its own folder again
};

class AppStartupInterruptedReplace : public AuthenticationTest, public ::testing::WithParamInterface<Interruption> {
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
    ASSERT_TRUE(setUpMain(kVaultPasscode, "FourDigitController"));
    const fs::path store = VaultInstallation::defaultStoreFolder();
    const fs::path setAside = store.string() + ".replaced-0F6C2D8E-5B7A-4C1E-9D3F-2A4B6C8D0E1F";
    std::ofstream(store / kStoreMarker) << "the vault's own folder";

    relaunchAfter([&] { GetParam().apply(store, setAside); });

    EXPECT_FALSE(fs::exists(setAside));
    EXPECT_TRUE(VaultInstallation::setAsideCopiesOf(store).empty());
    platform::Error error;
    const bool opened = AuthenticationManagement::authenticateWithMainPassword(std::string(kVaultPasscode), &error);
    if (GetParam().storeComesBack) {
        EXPECT_TRUE(opened) << error.localizedDescription();
        EXPECT_TRUE(fs::exists(store / kStoreMarker));
        EXPECT_TRUE(reportedContexts().empty());
        return;
    }
    EXPECT_FALSE(opened);
    EXPECT_EQ(error.localizedDescription(), ContextManagement::kDamagedDatabaseMessage);
    EXPECT_FALSE(fs::exists(VaultInstallation::defaultStoreDatabase())) << "no empty vault was made in its place";
    EXPECT_FALSE(ContextManagement::sharedInstance()->availableDefaultContext());
    const auto contexts = reportedContexts();
    EXPECT_NE(std::find(contexts.begin(), contexts.end(), ContextManagement::kOpenDBErrorContext), contexts.end());
}

INSTANTIATE_TEST_SUITE_P(
    Interruptions, AppStartupInterruptedReplace,
    ::testing::Values(
        // Set aside, the restored store not yet moved in: the folder is put back.
        Interruption{"BeforeTheRestoredStoreMovedIn",
                     [](const fs::path& store, const fs::path& setAside) { fs::rename(store, setAside); }, true},
        // The restored store in place, the former one still aside: the copy goes
        // once the store in place opened whole.
        Interruption{"BeforeTheCopyWasRemoved",
                     [](const fs::path& store, const fs::path& setAside) {
                         fs::copy(store, setAside, fs::copy_options::recursive);
                     },
                     true},
        // Nothing to put back: damage.
        Interruption{"StoreLostWithoutACopy", [](const fs::path& store, const fs::path&) { fs::remove_all(store); },
                     false}),
    [](const ::testing::TestParamInfo<Interruption>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrin::test
