// What the app hands its action extension besides the items: its
// auto-destruction switch, and the moment the main vault was opened.
#include <gtest/gtest.h>

#include "auth/AppUnlockMark.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSUserDefaults.h"
#include "settings/SettingsKeys.h"
#include "shell/ExtensionHandOver.h"
#include "shell/ExtensionSharedPreferencesManager.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

// Runs on a virtual clock that moves only when the test advances it, so an unlock mark can be
// compared exactly with Clock::now().
class ExtensionHandOverTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        platform::Clock::useVirtual();
    }
    // The clock setting is static, so the real clock is restored for the tests that follow.
    void TearDown() override {
        platform::Clock::useReal();
        TestDevice::TearDown();
    }
};

TEST_F(ExtensionHandOverTest, TheSwitchIsSharedWithWhatTheAppLeavesAndTheUnlockIsMarked) {
    const auto handOver = ExtensionHandOver::makeForApp();
    const auto defaults = platform::NSUserDefaults::standardUserDefaults();
    EXPECT_FALSE(ExtensionSharedPreferencesManager::sharedPreferenceAutoDestruction());
    EXPECT_EQ(AppUnlockMark::lastUnlock(), std::nullopt);

    defaults->setBool(true, kSecurityAutodestructKey);
    // The switch is not an argument: it is taken from the app's defaults during the call, so it
    // has to be set there first.
    handOver->setSharedPreferences("FourDigitController", "0B1C2D3E-4F50-4A6B-8C7D-9E0F1A2B3C4D");
    EXPECT_TRUE(ExtensionSharedPreferencesManager::sharedPreferenceAutoDestruction());

    platform::Clock::advance(12.5);
    defaults->setBool(false, kSecurityAutodestructKey);
    // Unlocking shares the switch again, now off, and also marks the time.
    handOver->mainVaultDidUnlock();
    EXPECT_FALSE(ExtensionSharedPreferencesManager::sharedPreferenceAutoDestruction());
    EXPECT_EQ(AppUnlockMark::lastUnlock(), platform::Clock::now());
    // A later unlock moves the mark on.
    platform::Clock::advance(60);
    // Without the advance before it, a mark left over from the first unlock would pass the check
    // too.
    handOver->mainVaultDidUnlock();
    EXPECT_EQ(AppUnlockMark::lastUnlock(), platform::Clock::now());
}

}  // namespace
}  // namespace kestrin::test
