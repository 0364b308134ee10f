/*
 * Checks the buttons and title view made for navigation bars by reading back their frames,
 * colours, insets and titles after the utility has built them. Expected widths are worked out in
 * the tests, either by measuring the title in the style's font or by sizing a separate label to
 * fit, so no text width is written down as a number. Fonts, sizes and margins used here have to
 * change together with the utility's, because widths are compared to within 1e-9.
 */
#include "ui/common/NavigationBarUtility.h"

#include <cmath>

#include <gtest/gtest.h>

#include "platform/graphics/NSString+UIStringDrawing.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "tests/ui/common/WaitingScreensFixture.h"

namespace kestrin::test {
namespace {

using platform::UIButton;

// Measures the bare title without margins; callers add the 16 points that the buttons put around
// it.
double titleWidth(const std::string& title, const char* font, double size) {
    return platform::UIStringDrawing::sizeWithFont(title, platform::UIFont::fontWithName(font, size)).width;
}

class NavigationBarUtilityTest : public WaitingScreensFixture {};

TEST_F(NavigationBarUtilityTest, TitleButtonsAreTheTitlePlusMarginsAndDoneStylesAtLeastSixtyWide) {
    const std::string longTitle = "Save the changes now";
    struct Case {
        const char* name;
        std::shared_ptr<UIButton> button;
        double expectedWidth;
    };
    // The expected width is the measured title plus 16 points, and the two done styles do not go
    // below 60, which is what "OK" gets. The long title passes that minimum, so its width follows
    // the font: size 17 for the done style and 12 for the flat one. The return title is measured
    // with three leading spaces because they are part of the title the button holds.
    const std::vector<Case> cases{
        {"done, short", NavigationBarUtility::navigationBarButtonDoneStyleWithTitle("OK", {}, "done:", {}), 60},
        {"done, long", NavigationBarUtility::navigationBarButtonDoneStyleWithTitle(longTitle, {}, "done:", {}),
         titleWidth(longTitle, "Helvetica-Bold", 17) + 16},
        {"flat done, short", NavigationBarUtility::navigationBarButtonFlatDoneStyleWithTitle("OK", {}, "done:", {}),
         60},
        {"flat done, long", NavigationBarUtility::navigationBarButtonFlatDoneStyleWithTitle(longTitle, {}, "done:", {}),
         titleWidth(longTitle, "Helvetica-Bold", 12) + 16},
        {"red", NavigationBarUtility::navigationBarButtonRedStyleWithTitle("OK", {}, "delete:", {}),
         titleWidth("OK", "Helvetica-Light", 17) + 16},
        {"flat return", NavigationBarUtility::navigationBarReturnButtonFlatStyleWithTitle("Back", {}, "back:", {}),
         titleWidth("   Back", "Helvetica-Bold", 12) + 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.button);
        EXPECT_EQ(c.button->buttonType(), platform::UIButtonType::Custom);
        EXPECT_NEAR(c.button->frame().size.width, c.expectedWidth, 1e-9);
        EXPECT_EQ(c.button->frame().size.height, NavigationBarUtility::buttonHeight);
    }
    // The checks from here on pick buttons by their place in the table: 0 is the short done
    // button, 4 the red one and 5 the flat return one. Inserting or reordering cases means
    // changing these indexes too.
    auto done = cases[0].button;
    EXPECT_EQ(done->titleColorForState(platform::UIControlStateNormal), platform::UIColor::whiteColor());
    EXPECT_EQ(done->titleEdgeInsets, platform::UIEdgeInsetsMake(20, 0, 0, 0));
    EXPECT_EQ(cases[4].button->titleColorForState(platform::UIControlStateNormal), platform::UIColor::redColor());
    EXPECT_EQ(cases[4].button->titleEdgeInsets, platform::UIEdgeInsetsMake(0, 0, 0, 0))
        << "the red title is centred in the bar, level with the bar's title";
    EXPECT_EQ(cases[5].button->titleForState(platform::UIControlStateNormal), std::optional<std::string>("   Back"));
}

TEST_F(NavigationBarUtilityTest, ButtonsActOnTouchUpInside) {
    int taps = 0;
    auto button = NavigationBarUtility::navigationBarButtonDoneStyleWithTitle(
        "Done", {}, "done:", [&](platform::UIControl&) { ++taps; });
    // The touch down goes first and must leave the count at 0; otherwise a button acting on both
    // events would go unnoticed.
    button->sendActionsForControlEvents(platform::UIControlEventTouchDown);
    EXPECT_EQ(taps, 0);
    button->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    EXPECT_EQ(taps, 1);
}

TEST_F(NavigationBarUtilityTest, TitleViewIsAShadowedWhiteLabelSizedToFit) {
    auto label = NavigationBarUtility::navigationTitleView("Categories");
    EXPECT_EQ(label->text(), std::optional<std::string>("Categories"));
    EXPECT_EQ(label->textColor(), platform::UIColor::whiteColor());
    EXPECT_EQ(label->shadowColor, platform::UIColor::blackColor());
    EXPECT_EQ(label->shadowOffset, (platform::CGSize{0, 1}));
    EXPECT_EQ(label->textAlignment(), platform::NSTextAlignment::Center);
    EXPECT_GT(label->frame().size.width, 0);
}

TEST_F(NavigationBarUtilityTest, IconBackButtonShortensTheTitleNeverTheIcon) {
    auto icon = platform::UIImage::imageWithSize({30, 30}, 2.0);
    const std::string title = "All my categories";
    // The full label width comes from a label built here, not from the button under test, so the
    // "room enough" case has an independent value to compare with.
    const double natural = [&] {
        auto label = std::make_shared<platform::UILabel>();
        label->setFont(platform::UIFont::fontWithName("Helvetica Light", 16));
        label->setText(title);
        label->sizeToFit();
        return label->frame().size.width;
    }();
    struct Case {
        const char* name;
        double maxWidth;
        double expectedLabelWidth;
    };
    // The icon takes its 30 points first and the label gets what is left. With a maximum of 80 the
    // label has 80 - 30 = 50. With 20 nothing is left, so the label is 0 wide and the button stays
    // 30 wide, more than the maximum asked for.
    for (const Case& c : {Case{"room enough", 1000, natural}, Case{"too narrow", 80, 50}, Case{"icon only", 20, 0}}) {
        SCOPED_TRACE(c.name);
        auto button = NavigationBarUtility::backBarButtonIOS7WithTitle(title, icon, {}, "back:", {}, 500, c.maxWidth);
        EXPECT_NEAR(button->frame().size.width, c.expectedLabelWidth + 30, 1e-9);
        EXPECT_EQ(button->frame().size.height, NavigationBarUtility::buttonHeight);
        EXPECT_EQ(button->imageEdgeInsets, platform::UIEdgeInsetsMake(0, -15, 0, 15));
        auto picture = button->imageForState(platform::UIControlStateNormal);
        ASSERT_TRUE(picture);
        // The picture keeps the whole icon: at least its 30 points.
        EXPECT_GE(picture->size().width, 30);
    }
}

}  // namespace
}  // namespace kestrin::test
