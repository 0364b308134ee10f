/*
 * Checks which tint colours AppearanceManager sets on the appearance proxies for a stored theme
 * number, on a phone and on a tablet, and how it builds the title arrows. A test stores the number
 * under kTintColorKey or leaves it out, asks for the shared manager, and reads the colours back
 * through proxyTint. The proxies and the random source outlive a single test, so the fixture
 * resets both.
 */
#include "ui/common/AppearanceManager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIAppearance.h"
#include "platform/uikit/UIApplication.h"
#include "settings/SettingsKeys.h"
#include "settings/UIColor+util.h"
#include "tests/support/uikit/UIKitTestCase.h"

namespace kestrin {
namespace {

class AppearanceManagerTest : public test::UIKitTestCase {
protected:
    void SetUp() override {
        UIKitTestCase::SetUp();
        platform::UIAppearance::reset();
    }
    void TearDown() override {
        util::setRandomSource(nullptr);
        platform::UIAppearance::reset();
        UIKitTestCase::TearDown();
    }
    static std::shared_ptr<platform::NSUserDefaults> defaults() {
        return platform::NSUserDefaults::standardUserDefaults();
    }
    // Answers the clear colour when the class has no tint set, so a proxy that was missed fails
    // the comparison instead of dereferencing null.
    static platform::UIColor proxyTint(const char* className) {
        const auto* tint = platform::UIAppearance::forClass(className).getAs<platform::UIColor>("tintColor");
        return tint ? *tint : platform::UIColor::clearColor();
    }
};

platform::UIColor rgb(int r, int g, int b) { return util::colorWithIntegerRed(r, g, b, 1); }

TEST_F(AppearanceManagerTest, AFreshInstallStoresTheColourfulModeAndTintsTheBars) {
    uint32_t next = 0;
    // Repeatable draws from 0 to bound inclusive: with a bound of 9 the first four are 0, 7, 4 and
    // 1. The counter is a local captured by reference, so TearDown must drop this source before
    // anything draws again.
    util::setRandomSource([&next](uint32_t bound) { return (next++ * 7) % (bound + 1); });
    const auto manager = AppearanceManager::sharedInstance();
    manager->setDefaultParameter();
    EXPECT_EQ(defaults()->objectForKey(kTintColorKey), platform::Value(13LL));
    EXPECT_TRUE(manager->isColorfulModeActivated());
    // Each proxy draws its own colour, and two reads of the tint differ.
    EXPECT_NE(proxyTint("UINavigationBar"), proxyTint("UITabBar"));
    EXPECT_NE(manager->mainTintColor(), manager->mainTintColor());
    double saturation = 0;
    ASSERT_TRUE(util::getHue(proxyTint("UIToolbar"), nullptr, &saturation, nullptr, nullptr));
    EXPECT_GE(saturation, 240.0 / 255 - 1e-9);
}

TEST_F(AppearanceManagerTest, PhoneAndTabletTints) {
    defaults()->setInteger(6, kTintColorKey);
    AppearanceManager::sharedInstance()->setDefaultParameter();
    EXPECT_EQ(proxyTint("UINavigationBar"), rgb(255, 59, 48));
    EXPECT_EQ(proxyTint("UIButton"), rgb(255, 59, 48));
    useTablet();
    // Applied again because the choice depends on the device: navigation bar and buttons turn
    // black, while toolbar and tab bar keep the theme's red.
    AppearanceManager::sharedInstance()->setDefaultParameter();
    EXPECT_EQ(proxyTint("UINavigationBar"), platform::UIColor::blackColor());
    EXPECT_EQ(proxyTint("UIButton"), platform::UIColor::blackColor());
    EXPECT_EQ(proxyTint("UIToolbar"), rgb(255, 59, 48));
    EXPECT_EQ(proxyTint("UITabBar"), rgb(255, 59, 48));
    // The stored theme is not touched once it exists.
    EXPECT_EQ(defaults()->objectForKey(kTintColorKey), platform::Value(6LL));
}

TEST_F(AppearanceManagerTest, AContentSizeChangeAppliesTheAppearanceAgain) {
    defaults()->setInteger(2, kTintColorKey);
    AppearanceManager::sharedInstance();
    // Wipes the tints applied so far, so the green found below can come only from the manager
    // answering the size change.
    platform::UIAppearance::reset();
    platform::UIApplication::sharedApplication()->setPreferredContentSizeCategory(
        platform::UIContentSizeCategoryExtraLarge);
    EXPECT_EQ(proxyTint("UITabBar"), rgb(76, 217, 100));
}

TEST_F(AppearanceManagerTest, TitleArrows) {
    defaults()->setInteger(3, kTintColorKey);
    const auto manager = AppearanceManager::sharedInstance();
    EXPECT_EQ(manager->upAttributedString(true).string(), " \u25B4");
    EXPECT_EQ(manager->upAttributedString(true).length(), 2u);
    EXPECT_EQ(manager->upAttributedString(false).string(), " \u25BE");
    const auto title = manager->navTitleWithText("Items", false);
    EXPECT_EQ(title.string(), "Items \u25BE");
    // Index 6 is the arrow, after five letters and a space. The any_cast throws if the attribute
    // is missing or of another type.
    const auto color = std::any_cast<platform::UIColor>(title.attributeAtIndex(platform::NSForegroundColorAttributeName, 6));
    EXPECT_EQ(color, rgb(27, 173, 248));
}

}  // namespace
}  // namespace kestrin
