/*
 * Checks how the sending details turn the stored sharing period into minutes and a title, and that
 * an empty item list gives an empty picture text.
 */
#include "settings/SettingsKeys.h"
#include "ui/sharing/AppSharingSendDetails.h"

#include <gtest/gtest.h>

#include "platform/foundation/NSUserDefaults.h"
#include "sharing/SharingAvailableTimeManager.h"
#include "tests/ui/sharing/SharingScreenFixture.h"

namespace kestrin::test {
namespace {

using AppSharingSendDetailsTest = SharingScreenTest;

TEST_F(AppSharingSendDetailsTest, TheRecordTakesTheCurrentPeriodAndNoPictureWithoutItems) {
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    AppSharingSendDetails details(std::make_shared<SharingAvailableTimeManager>(defaults));
    // Empty minutes mean that no period is expected. With nothing stored the result is 1440
    // minutes, which is 24 × 60.
    const struct {
        const char* name;
        platform::Value stored;
        std::optional<int64_t> minutes;
        const char* title;
    } cases[] = {
        {"absent", platform::Value(), 1440, "24 hours"},
        {"text 60", platform::Value("60"), 60, "1 hour"},
        {"360, no period", platform::Value(360LL), std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same details object is used throughout, so each new value must be picked up at the
        // next call.
        defaults->setObject(c.stored, kSharingAvailableKey);
        const auto period = details.currentPeriod();
        ASSERT_EQ(period.has_value(), c.minutes.has_value());
        // Both sides agree by now, so a missing period leaves nothing to compare.
        if (!period) continue;
        EXPECT_EQ(period->minutes, *c.minutes);
        EXPECT_EQ(period->title, c.title);
    }
    EXPECT_EQ(details.base64StackImageForItemICs({}), "");
}

}  // namespace
}  // namespace kestrin::test
