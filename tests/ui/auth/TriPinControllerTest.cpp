/*
 * Tests the older three-part PIN keypad at three levels: the dealing of colours and shapes to the
 * keys, the touch areas of the zone buttons, and the whole screen reacting to presses. The random
 * source is passed in, so each deal can be repeated exactly. The fixture adds nothing of its own
 * to the UIKit one.
 */
#include "ui/auth/legacy/TriPinController.h"

#include <set>

#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "ui/auth/legacy/TriPinButton.h"
#include "ui/auth/legacy/TriPinColorButton.h"
#include "ui/auth/legacy/TriPinKeyNumberButton.h"
#include "ui/auth/legacy/TriPinLogoButton.h"
#include "ui/auth/legacy/TriPinViewController.h"

namespace kestrin::test {
namespace {

class TriPinControllerTest : public UIKitTestCase {};

TEST_F(TriPinControllerTest, EveryKeypadKeepsTheKeysInOrderAndDealsEachColourAndShapeOnce) {
    uint32_t state = 3;
    // The state carries on from deal to deal, so the five deals use different numbers, the same in
    // every run. Arithmetic wraps at 32 bits; from 3 the first number is 1018897798.
    const auto random = [&state] { return state = state * 1664525u + 1013904223u; };
    for (int deal = 0; deal < 5; ++deal) {
        SCOPED_TRACE(deal);
        const auto keys = TriPinController::RandomKeypad(random);
        ASSERT_EQ(keys.size(), 10u);
        std::set<std::string> colors, shapes;
        for (std::size_t k = 0; k < keys.size(); ++k) {
            EXPECT_EQ(keys[k]->keyName(), "D-" + std::to_string(k));
            EXPECT_EQ(keys[k]->valueForProperty(2), keys[k]->keyName());
            EXPECT_EQ(keys[k]->valueForProperty(0), keys[k]->colorName());
            EXPECT_EQ(keys[k]->valueForProperty(1), keys[k]->logoName());
            // Properties 0, 1 and 2 are colour, shape and key name; any index past them is
            // expected to give nothing, here tried with 3.
            EXPECT_FALSE(keys[k]->valueForProperty(3));
            colors.insert(keys[k]->colorName());
            shapes.insert(keys[k]->logoName());
            ASSERT_TRUE(keys[k]->keyImage());
            EXPECT_EQ(keys[k]->keyImage()->size().width, 80);
            EXPECT_EQ(keys[k]->keyImage()->size().height, 55);
        }
        // Ten keys with ten different values leave no room for a repeat.
        EXPECT_EQ(colors.size(), 10u);
        EXPECT_EQ(shapes.size(), 10u);
    }
    EXPECT_TRUE(TriPinButton::charImageForLogoName("S-Heart"));
    EXPECT_FALSE(TriPinButton::charImageForLogoName("no-such-picture"));
}

TEST_F(TriPinControllerTest, TheZoneStripsAnswerTheirTaps) {
    struct Case {
        const char* name;
        std::shared_ptr<platform::UIButton> button;
        platform::CGPoint inside, outside;
    };
    // Each pair differs only in y and lies close to an edge of the touch area: for the first
    // colour strip, 11 is inside and 14 is already outside.
    const std::vector<Case> cases = {
        {"colour", std::make_shared<TriPinColorButton>(), {22, 11}, {22, 14}},
        {"colour middle", std::make_shared<TriPinColorButton>(), {121, 69}, {121, 71}},
        {"shape", std::make_shared<TriPinLogoButton>(), {16, 23}, {16, 21}},
        {"digit", std::make_shared<TriPinKeyNumberButton>(), {1, 83}, {1, 81}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.button->pointInside(c.inside, nullptr));
        EXPECT_FALSE(c.button->pointInside(c.outside, nullptr));
    }
    TriPinColorButton empty;
    // With no areas left, even the point that hit the default strip misses.
    empty.setTargetAreaRects({});
    EXPECT_FALSE(empty.pointInside({22, 11}, nullptr));
}

TEST_F(TriPinControllerTest, AKeyPressOpensTheThreeZonesAndAnyOfThemFoldsThemAway) {
    auto screen = std::make_shared<TriPinViewController>();
    // The source is set before the screen is shown. Although it always gives the same number, ten
    // keys must still be dealt.
    screen->setRandomSource([] { return 5u; });
    auto window = showInWindow(screen);
    settle();
    ASSERT_EQ(screen->triPinKeyPad().size(), 10u);
    screen->keyPadButtonPressed(4);
    settle(1);
    EXPECT_TRUE(screen->isSetupMode());
    EXPECT_EQ(screen->setupLogoButton()->frame().size.width, 240);
    // Pressing one zone must fold all three to zero width, not just the one pressed.
    screen->setupLogoButtonPressed();
    settle(1);
    for (const auto& zone : {screen->setupColorButton(), screen->setupLogoButton(), screen->setupKeyNumberButton()})
        EXPECT_EQ(zone->frame().size.width, 0);
    // There is no key 42: the press must be harmless and the lookup gives null.
    screen->keyPadButtonPressed(42);
    EXPECT_FALSE(screen->getTriPinButtonAtIndex(42));
}

}  // namespace
}  // namespace kestrin::test
