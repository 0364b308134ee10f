/*
 * Checks the settings wiring in two ways: which localization packs a launch stores and whether
 * templates follow from them, and how a key record pushed by a device comes back through the
 * settings links. Both run on shared instances and the standard user defaults, so the fixture
 * resets several of these instances around each test. The wiring and the localization hook are in
 * place before launch is called, because the launch is what triggers the pack update.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>

#include "crypto/iCloudKeyManagement.h"
#include "items/templates/ITEM+previewIC.h"
#include "items/templates/PreviewFactory.h"
#include "platform/foundation/NSUserDefaults.h"
#include "settings/LocaleManager.h"
#include "settings/SettingsKeys.h"
#include "ui/settings/SettingsTabLinks.h"
#include "shell/SettingsTabWiring.h"
#include "shell/StartUpServices.h"
#include "store/EncFileManagement.h"
#include "sync/icloud-dropbox/iCloudSynchronisationManager.h"
#include "tests/shell/DoorAppFixture.h"

namespace kestrin::test {
namespace {

// The settings' wiring installed and the app's own template packs update
// answering the start-up's call, as the app does, then the real launch.
class SettingsTabWiringTest : public DoorAppTest {
protected:
    void SetUp() override {
        DoorAppTest::SetUp();
        LocaleManager::resetSharedManager();
        PreviewFactory::resetSharedInstance();
        SettingsTabWiring::install();
        // The services object is made once, here, and owned by the lambda, so it lives as long as
        // the slot keeps the callable.
        services->slots.updateCategoriesLocalization = [startUp = StartUpServices::makeForApp()] {
            startUp->updateCategoriesLocalization();
        };
    }
    void TearDown() override {
        SettingsTabLinks::resetSharedInstance();
        PreviewFactory::resetSharedInstance();
        LocaleManager::resetSharedManager();
        DoorAppTest::TearDown();
    }
    static platform::Value storedPacks() {
        return platform::NSUserDefaults::standardUserDefaults()->objectForKey(previewIC::kLocalizationsKey);
    }
};

TEST_F(SettingsTabWiringTest, EachLaunchOffersTheCommonAndTheCountryPacksAndTheirTemplates) {
    // Before the launch: no pack at all offers no template.
    EXPECT_TRUE(PreviewFactory::sharedInstance()->previewAvailableForUser().empty());
    // The check above created the shared factory while no pack was stored; dropping it makes the
    // check after the launch ask a new one.
    PreviewFactory::resetSharedInstance();
    // A pack ticked on the pack screen during the last run is dropped again.
    platform::NSUserDefaults::standardUserDefaults()->setObject(
        platform::Value(platform::Value::Array{platform::Value("PackDE")}), previewIC::kLocalizationsKey);

    launch();
    // The app's resources name the common pack and no country pack.
    EXPECT_EQ(storedPacks(), platform::Value(platform::Value::Array{platform::Value("International")}));
    // The literal above pins the value; this ties it to the locale manager's own list, so the two
    // cannot drift apart.
    EXPECT_EQ(storedPacks(), platform::Value(LocaleManager::availableCategoriesLocalization()));
    EXPECT_FALSE(PreviewFactory::sharedInstance()->previewAvailableForUser().empty());
}

TEST_F(SettingsTabWiringTest, TheKeyDetailReadsADevicesOlderICloudKeyRecord) {
    using Record = SettingKeyDetailViewController::ICloudKeyRecord;
    // The path is set first because the record is then written into the folder that diriCloudKey
    // names.
    iCloudKeyManagement::sharedInstance()->setICloudPath((root() / "cloud").string(), {});
    ASSERT_TRUE(iCloudSynchronisationManager::pushInAtURL(*EncFileManagement::diriCloudKey() / "DEV.plist",
                                                          platform::toBytes("sealed key"), "DEV", "iPad",
                                                          "Office tablet", "iPad"));
    // Turns the asynchronous fetch into a plain call. The flag is separate from the record because
    // an empty answer is valid: for NOBODY the callback runs with no record, and only the flag
    // tells that from no answer yet. The callback writes to locals, hence the wait before
    // returning.
    auto ask = [](const std::string& device) {
        bool answered = false;
        std::optional<Record> record;
        SettingsTabLinks::sharedInstance()->fetchICloudKeyRecord(device, [&](std::optional<Record> answer) {
            answered = true;
            record = std::move(answer);
        });
        EXPECT_TRUE(settleUntil([&] { return answered; }));
        return record;
    };
    const auto record = ask("DEV");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->deviceDescription, "Office tablet");
    EXPECT_EQ(record->deviceType, "iPad");
    ASSERT_TRUE(record->lastUpdated);
    // The push stamps the record with its own time, so the check allows 60 seconds either way
    // instead of an exact value.
    EXPECT_LE(std::abs(record->lastUpdated->timeIntervalSinceNow()), 60.0);
    EXPECT_FALSE(ask("NOBODY"));
    // The key management is not among the shared instances that TearDown above resets, so its path
    // is cleared here.
    iCloudKeyManagement::sharedInstance()->setICloudPath(std::nullopt, {});
}

}  // namespace
}  // namespace kestrin::test
