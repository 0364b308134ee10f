/*
 * Checks the back button that is wrapped in a bar button item: which titles are capitalised, how
 * wide the button becomes and which event triggers it. Each test builds an item, takes the button
 * out of its custom view and inspects that. Widths are computed from the title as shown, after any
 * capitalising, since changed letters change the measurement.
 */
#include "ui/common/UIBarButtonItem+util.h"

#include <cmath>

#include <gtest/gtest.h>

#include "platform/graphics/NSString+UIStringDrawing.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"
#include "tests/ui/common/WaitingScreensFixture.h"

namespace kestrin::test {
namespace {

// Adds 17 points to the measured title and then drops the fraction, in that order: a title
// measuring 40.6 gives 57.
double expectedWidth(const std::string& shown) {
    return std::trunc(platform::UIStringDrawing::sizeWithFont(shown, platform::UIFont::systemFontOfSize(17)).width + 17);
}

// Gives null when the custom view is absent or is not a button.
std::shared_ptr<platform::UIButton> buttonOf(const std::shared_ptr<platform::UIBarButtonItem>& item) {
    return std::dynamic_pointer_cast<platform::UIButton>(item->customView());
}

class BackButtonTest : public WaitingScreensFixture {};

TEST_F(BackButtonTest, LongTitlesAreCapitalisedAndTheWidthIsTitlePlusSeventeen) {
    struct Case {
        std::optional<std::string> title;
        std::string shown;
    };
    // Titles of more than 21 characters get a capital at the start of each word and small letters
    // after it, so text in full capitals is lowered too. The accented title shows that this also
    // holds for letters outside ASCII. An absent title is shown as an empty string.
    const Case cases[] = {
        {"my personal documents", "my personal documents"},           // 21 characters: unchanged
        {"my personal documents!", "My Personal Documents!"},         // 22: capitalised
        {"ALL THE CARDS OF THE SAFE", "All The Cards Of The Safe"},   // 25: capitalised
        {"\u00e9l\u00e9ments de la cat\u00e9gorie \u00e9t\u00e9", "\u00c9l\u00e9ments De La Cat\u00e9gorie \u00c9t\u00e9"},
        {"Back", "Back"},
        {std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        auto item = util::initWithBackButtonWithTitle(c.title, {}, "back:", {});
        auto button = buttonOf(item);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->buttonType(), platform::UIButtonType::System);
        auto title = button->attributedTitleForState(platform::UIControlStateNormal);
        ASSERT_TRUE(title);
        EXPECT_EQ(title->string(), c.shown);
        EXPECT_EQ(button->frame(), (platform::CGRect{{0, 0}, {expectedWidth(c.shown), 25}}));
        EXPECT_EQ(button->titleEdgeInsets, platform::UIEdgeInsetsMake(0, -8, -2, 0));
        EXPECT_EQ(button->contentEdgeInsets, platform::UIEdgeInsetsMake(0, -8, 0, 0));
    }
}

TEST_F(BackButtonTest, MaximumWidthCutsOnlyTheLimitedForm) {
    const std::string title(300, 'w');
    auto unlimited = buttonOf(util::initWithBackButtonWithTitle(title, {}, "back:", {}));
    // The title is far beyond 21 characters, so its first letter becomes a capital; measuring the
    // original string would give a different width.
    EXPECT_EQ(unlimited->frame().size.width, expectedWidth(util::capitalizedString(title)));
    EXPECT_GT(unlimited->frame().size.width, 1000);
    auto limited = buttonOf(util::initWithBackButtonWithTitle(title, {}, "back:", {}, 120, platform::UIColor::redColor()));
    EXPECT_EQ(limited->frame().size.width, 120);
    EXPECT_EQ(limited->tintColor(), platform::UIColor::redColor());
}

TEST_F(BackButtonTest, ActsOnTouchDown) {
    int taps = 0;
    auto button = buttonOf(util::initWithBackButtonWithTitle("Back", {}, "back:", [&](platform::UIControl&) { ++taps; }));
    // Touch up is sent first and must do nothing: this button acts as soon as the finger lands.
    button->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    EXPECT_EQ(taps, 0);
    button->sendActionsForControlEvents(platform::UIControlEventTouchDown);
    EXPECT_EQ(taps, 1);
}

}  // namespace
}  // namespace kestrin::test
