/*
 * Checks which sharing periods SharingAvailableTimeManager offers and how the chosen one is kept
 * in the user defaults as a number of minutes. The fixture hands the manager the same defaults
 * object that the tests use, so a test can store a raw value and ask for the current period, or
 * choose a period and look at what was stored.
 */
#include "settings/SettingsKeys.h"
#include "sharing/SharingAvailableTimeManager.h"

#include <gtest/gtest.h>

#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

class SharingAvailableTimeManagerTest : public TestDevice {
protected:
    // Members are initialised in the order of declaration, so defaults must stay above the manager
    // that is built from it.
    std::shared_ptr<platform::NSUserDefaults> defaults = platform::NSUserDefaults::standardUserDefaults();
    SharingAvailableTimeManager manager{defaults};
};

TEST_F(SharingAvailableTimeManagerTest, TheSixPeriodsOfTheMediumTimeList) {
    const auto periods = manager.availableValues();
    const std::vector<std::pair<int64_t, std::string>> expected = {
        {10, "10 minutes"}, {30, "30 minutes"}, {60, "1 hour"}, {1440, "24 hours"}, {4320, "3 days"}, {10080, "1 week"},
    };
    // The loop indexes both lists by the same i, so a different length has to stop the test here.
    ASSERT_EQ(periods.size(), expected.size());
    for (size_t i = 0; i < periods.size(); ++i) {
        EXPECT_EQ(periods[i].availablePeriod, expected[i].first);
        EXPECT_EQ(periods[i].title, expected[i].second);
        EXPECT_EQ(periods[i].sumary, "For " + expected[i].second);
        EXPECT_EQ(periods[i].myDescription, std::nullopt);
    }
}

TEST_F(SharingAvailableTimeManagerTest, TheStoredMinutesChooseTheCurrentPeriod) {
    // An absent value, zero and text that is no number all fall back to 1440 minutes. A proper
    // number that matches no period, such as 360, gives no current period instead of the fallback.
    const struct {
        const char* name;
        platform::Value stored;
        std::optional<int64_t> current;
    } cases[] = {
        {"absent", platform::Value(), 1440},
        {"zero", platform::Value(0LL), 1440},
        {"text 60", platform::Value("60"), 60},
        {"number 60", platform::Value(60LL), 60},
        {"360, no period", platform::Value(360LL), std::nullopt},
        {"not a number", platform::Value("soon"), 1440},
    };
    for (const auto& c : cases) {
        defaults->setObject(c.stored, kSharingAvailableKey);
        const auto current = manager.currentSharingAvailableTimeManagerObject();
        EXPECT_EQ(current ? std::optional(current->availablePeriod) : std::nullopt, c.current) << c.name;
    }
}

TEST_F(SharingAvailableTimeManagerTest, ChoosingAPeriodStoresItsMinutesAsANumber) {
    // Index 4 is the fifth period, 3 days: 3 * 24 * 60 = 4320 minutes.
    manager.setCurrentSharingAvailableTimeManagerObject(manager.availableValues()[4]);
    EXPECT_EQ(defaults->objectForKey(kSharingAvailableKey), platform::Value(4320LL));
    EXPECT_EQ(manager.currentSharingAvailableTimeManagerObject()->title, "3 days");
}

}  // namespace
}  // namespace kestrin::test
