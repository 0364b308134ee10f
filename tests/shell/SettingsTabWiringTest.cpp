#include <gtest/gtest.h>

#include "items/templates/PreviewFactory.h"
#include "platform/foundation/NSUserDefaults.h"
#include "settings/LocaleManager.h"
#include "settings/SettingsKeys.h"
#include "ui/settings/SettingsTabLinks.h"
#include "shell/SettingsTabWiring.h"
#include "tests/shell/DoorAppFixture.h"

namespace kestrin::test {
namespace {

// The settings' services installed in the shell's hooks, as the app does at
// start-up, then the real launch.
class SettingsTabWiringTest : public DoorAppTest {
protected:
    void SetUp() override {
        DoorAppTest::SetUp();
        LocaleManager::resetSharedManager();
        PreviewFactory::resetSharedInstance();
        SettingsTabWiring::install(*ShellHooks::sharedInstance());
    }
    void TearDown() override {
        SettingsTabLinks::resetSharedInstance();
        PreviewFactory::resetSharedInstance();
        LocaleManager::resetSharedManager();
        DoorAppTest::TearDown();
    }
    static platform::Value storedPacks() {
        return platform::NSUserDefaults::standardUserDefaults()->objectForKey(kLocalizationsKey);
    }
};

TEST_F(SettingsTabWiringTest, EachLaunchOffersTheCommonAndTheCountryPacksAndTheirTemplates) {
    // Before the launch: no pack at all offers no template.
    EXPECT_TRUE(PreviewFactory::previewAvailableForUser().empty());
    PreviewFactory::resetSharedInstance();
    // A pack ticked on the pack screen during the last run is dropped again.
    platform::NSUserDefaults::standardUserDefaults()->setObject(
        platform::Value(platform::Value::Array{platform::Value("PackDE")}), kLocalizationsKey);

    launch();
    // The app's resources name the common pack and no country pack.
    EXPECT_EQ(storedPacks(), platform::Value(platform::Value::Array{platform::Value("International")}));
    EXPECT_EQ(storedPacks(), platform::Value(LocaleManager::availableCategoriesLocalization()));
    EXPECT_FALSE(PreviewFactory::previewAvailableForUser().empty());
}

}  // namespace
}  // namespace kestrin::test
