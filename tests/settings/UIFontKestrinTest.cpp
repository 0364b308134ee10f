/*
 * Checks font sizes for the content size categories, the choice of bold and medium faces within a
 * family, and the user's font for notes. The size functions read the preferred category of the
 * moment, so a test sets the category first and then calls them. Face selection falls back to the
 * given font when no face fits, and a missing notes font keeps its name while a substitute draws
 * it.
 */
#include "settings/UIFont+kestrin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "platform/foundation/NSUserDefaults.h"
#include "platform/graphics/FontCatalog.h"
#include "platform/uikit/UIApplication.h"
#include "settings/SettingsKeys.h"
#include "settings/UIFont+Utils.h"
#include "tests/support/uikit/UIKitTestCase.h"

namespace kestrin {
namespace {

using namespace platform;

class UIFontKestrinTest : public test::UIKitTestCase {
protected:
    // The preferred category is static state of UIFont and outlasts a test, so it goes back to
    // Large, the category in which the body size is 17.
    void TearDown() override {
        UIFont::setPreferredContentSizeCategory(UIContentSizeCategoryLarge);
        UIKitTestCase::TearDown();
    }
};

TEST_F(UIFontKestrinTest, SizeTablePerCategoryAndStyle) {
    // headline, subheadline, body, caption 1, caption 2, footnote.
    const struct {
        const char* category;
        double sizes[6];
    } rows[] = {
        {UIContentSizeCategoryAccessibilityExtraExtraExtraLarge, {26, 24, 23, 19, 18, 16}},
        {UIContentSizeCategoryAccessibilityExtraExtraLarge, {25, 23, 22, 18, 17, 15}},
        {UIContentSizeCategoryAccessibilityExtraLarge, {24, 22, 21, 17, 16, 14}},
        {UIContentSizeCategoryAccessibilityLarge, {24, 22, 21, 17, 16, 14}},
        {UIContentSizeCategoryAccessibilityMedium, {23, 21, 20, 16, 15, 13}},
        {UIContentSizeCategoryExtraExtraExtraLarge, {23, 21, 20, 16, 15, 13}},
        {UIContentSizeCategoryExtraExtraLarge, {22, 20, 19, 16, 14, 12}},
        {UIContentSizeCategoryExtraLarge, {21, 19, 18, 15, 14, 12}},
        {UIContentSizeCategoryLarge, {20, 18, 17, 14, 13, 11}},
        {UIContentSizeCategoryMedium, {19, 17, 16, 13, 12, 11}},
        {UIContentSizeCategorySmall, {18, 16, 15, 12, 12, 10}},
        {UIContentSizeCategoryExtraSmall, {17, 15, 14, 12, 11, 10}},
    };
    // The order has to match the six columns of sizes, since the loop uses one index for both. For
    // Small, style 0 is the headline at 18 and style 5 the footnote at 10.
    UIFont (*const styles[])() = {customHeadLine, customSubheadLine, customBody,
                                  customCaption1, customCaption2,    customFootnote};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.category);
        // Set on the application, not on UIFont, so the test also covers the way the category
        // reaches the size functions.
        UIApplication::sharedApplication()->setPreferredContentSizeCategory(row.category);
        for (size_t style = 0; style < 6; ++style) {
            const UIFont font = styles[style]();
            EXPECT_EQ(font.pointSize, row.sizes[style]) << "style " << style;
            EXPECT_EQ(font.fontName, "Helvetica Neue");
        }
    }
    // A style the table does not hold takes the body size; an unknown
    // category the default row.
    UIApplication::sharedApplication()->setPreferredContentSizeCategory(UIContentSizeCategoryLarge);
    EXPECT_EQ(customPreferredFontWithTextStyle(UIFontTextStyleTitle1).pointSize, 17);
    // The table lookup itself comes back empty; the fallback to the body size happens in
    // customPreferredFontWithTextStyle().
    EXPECT_FALSE(customFontSizeForTextStyle(UIFontTextStyleTitle1, UIContentSizeCategoryLarge));
    UIFont::setPreferredContentSizeCategory("UICTContentSizeCategoryUnknown");
    // 17 is the body size of the Large row alone, so that row is the default.
    EXPECT_EQ(customBody().pointSize, 17);
}

// The lambda takes an unsigned char because std::tolower is undefined for negative values other
// than EOF.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

TEST_F(UIFontKestrinTest, BoldAndMediumFacesOverRealFamilies) {
    const UIFont neue = UIFont::fontWithName("Helvetica Neue", 17);
    EXPECT_EQ(boldFont(neue), UIFont::fontWithName("HelveticaNeue-Bold", 17));
    EXPECT_EQ(mediumFont(neue), UIFont::fontWithName("HelveticaNeue-Medium", 17));
    // A family without a medium face gives the font itself.
    const UIFont georgia = UIFont::fontWithName("Georgia", 13);
    EXPECT_EQ(mediumFont(georgia), georgia);
    EXPECT_EQ(boldFont(georgia).fontName, "Georgia-Bold");

    // Families that fontconfig itself holds on this machine.
    const char* families[] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"};
    for (const char* family : families) {
        SCOPED_TRACE(family);
        const auto faces = UIFont::fontNamesForFamilyName(family);
        if (faces.empty()) continue;  // not installed here
        const UIFont regular = UIFont::fontWithName(family, 15);
        const UIFont bold = boldFont(regular);
        EXPECT_NE(lower(bold.fontName).find("bold"), std::string::npos);
        // A slanted face may be named italic or oblique, as in DejaVu Sans Bold Oblique, so both
        // words are ruled out.
        EXPECT_EQ(lower(bold.fontName).find("italic"), std::string::npos);
        EXPECT_EQ(lower(bold.fontName).find("oblique") != std::string::npos,
                  false) << "the first bold face in the platform's order is upright: " << bold.fontName;
        EXPECT_EQ(bold.pointSize, 15);
        // None of these families has a medium face.
        EXPECT_EQ(mediumFont(regular), regular);
        // The bold face draws heavier than the regular one.
        EXPECT_GT(FontCatalog::faceFor(bold).weight, FontCatalog::faceFor(regular).weight);
    }
    // fontWithType with an exclusion that rules every face out.
    EXPECT_EQ(fontWithType(neue, "bold", std::string("neue")), neue);
}

TEST_F(UIFontKestrinTest, NotesFont) {
    // With nothing stored the font is Helvetica. A stored choice replaces the name, and the text
    // field stays at 22.
    EXPECT_EQ(Utils::usersSelectedNotesFontForTextView(), UIFont::fontWithName("Helvetica", 17));
    EXPECT_EQ(Utils::usersSelectedNotesFontForTextField(), UIFont::fontWithName("Helvetica", 22));
    NSUserDefaults::standardUserDefaults()->setObject(Value("Georgia-Italic"), kUserSelectedFontKey);
    EXPECT_EQ(Utils::usersSelectedNotesFontForTextView().fontName, "Georgia-Italic");
    EXPECT_EQ(Utils::usersSelectedNotesFontForTextField().pointSize, 22);
    // A font this machine lacks is still answered by name; a substitute face draws it.
    NSUserDefaults::standardUserDefaults()->setObject(Value("NoSuchFace-Regular"), kUserSelectedFontKey);
    EXPECT_EQ(Utils::usersSelectedNotesFontForTextView().fontName, "NoSuchFace-Regular");
    EXPECT_FALSE(FontCatalog::faceFor(Utils::usersSelectedNotesFontForTextView()).family.empty());
}

}  // namespace
}  // namespace kestrin
