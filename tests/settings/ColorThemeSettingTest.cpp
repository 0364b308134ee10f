/*
 * Checks how the stored theme number becomes a tint colour, including the colourful mode, whose
 * tint is drawn at random. The random source is a process-wide hook: the tests replace it to make
 * the colours predictable, and the fixture puts it back afterwards.
 */
#include "settings/ColorThemeSetting.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/foundation/NSUserDefaults.h"
#include "settings/SettingsKeys.h"
#include "settings/UIColor+util.h"
#include "tests/support/uikit/UIKitTestCase.h"

namespace kestrin {
namespace {

class ColorThemeSettingTest : public test::UIKitTestCase {
protected:
    // The source must be reset here because one test installs a lambda that refers to a local
    // variable, which is gone once the test body ends.
    void TearDown() override {
        util::setRandomSource(nullptr);
        UIKitTestCase::TearDown();
    }
    static std::shared_ptr<platform::NSUserDefaults> defaults() {
        return platform::NSUserDefaults::standardUserDefaults();
    }
};

TEST_F(ColorThemeSettingTest, TheStoredChoiceGivesTheTint) {
    // The random source pinned, so that the colourful mode's tint is known.
    util::setRandomSource([](uint32_t) { return 0u; });
    // Taken after the source is pinned, so each later draw in this test gives this same colour and
    // can be compared for equality.
    const platform::UIColor colourful = util::randomColor();
    // A stored 42 is kept as the theme number but takes the tint of theme 3, and storing the
    // default leaves it at 42. Only the empty case gains a value, 13.
    const struct {
        const char* name;
        std::optional<long long> stored;
        int32_t theme;
        bool colourful;
        platform::UIColor tint;
        long long storedAfterDefault;
    } cases[] = {
        {"nothing stored", std::nullopt, 13, true, colourful, 13},
        {"red", 6, 6, false, util::colorForColorTheme(6), 6},
        {"colourful", 13, 13, true, colourful, 13},
        {"out of range", 42, 42, false, util::colorForColorTheme(3), 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults()->removeObjectForKey(kTintColorKey);
        if (c.stored) defaults()->setInteger(*c.stored, kTintColorKey);
        const ColorThemeSetting setting(defaults());
        EXPECT_EQ(setting.theme(), c.theme);
        EXPECT_EQ(setting.isColorfulModeActivated(), c.colourful);
        EXPECT_EQ(setting.tintColor(), c.tint);
        // The option lists' selection colour is the same tint.
        EXPECT_EQ(util::selecteTextColor(), c.tint);
        // The first set-up stores the colourful mode only where nothing is stored.
        setting.storeDefaultThemeIfMissing();
        EXPECT_EQ(defaults()->objectForKey(kTintColorKey), platform::Value(c.storedAfterDefault));
    }
}

TEST_F(ColorThemeSettingTest, TheColourfulModeGivesANewColourOnEachRead) {
    uint32_t next = 0;
    // Each draw moves on by 7 within the bound: for a bound of 9 the results run 0, 7, 4, so
    // successive reads differ without real randomness.
    util::setRandomSource([&next](uint32_t bound) { return (next++ * 7) % (bound + 1); });
    defaults()->setInteger(util::kColorThemeColorful, kTintColorKey);
    const ColorThemeSetting setting(defaults());
    EXPECT_NE(setting.tintColor(), setting.tintColor());
}

}  // namespace
}  // namespace kestrin
