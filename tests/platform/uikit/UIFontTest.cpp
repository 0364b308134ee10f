/*
 * Checks how text is measured, wrapped and drawn, how text styles get their sizes, and how fonts
 * are found by name. Many checks compare two measurements, such as bold against regular or double
 * the size, so they do not depend on exact glyph widths. Where a width cannot tell two faces
 * apart, inkOf draws the text into a bitmap and counts its pixels. Text styles take their size
 * from the shared application's content size category, so those tests work by changing the
 * application.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/NSString+UIStringDrawing.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UILabel.h"
#include "tests/support/uikit/UIKitTestCase.h"

namespace kestrin::test {
namespace {

using namespace platform;

class UIFontTest : public UIKitTestCase {
protected:
    // The ink a text leaves when drawn in black at scale 2: its pixel count and box.
    struct Ink {
        long pixels = 0;
        // The starting values are reversed so that the first inked pixel sets both edges. With no
        // ink at all, left stays greater than right and pixels stays 0.
        size_t left = SIZE_MAX, right = 0;
    };
    static Ink inkOf(const std::string& text, const UIFont& font) {
        // 200 by 80 points at scale 2 give a bitmap of 400 by 160 pixels. The context is not
        // opaque, so the background stays transparent and alpha alone tells ink from paper.
        UIGraphicsBeginImageContextWithOptions({200, 80}, false, 2);
        UIStringDrawing::drawAtPoint(text, {10, 10}, {{NSFontAttributeName, font}});
        // The image has to be taken while the context is still current, before the call that ends
        // it.
        auto image = UIGraphicsGetImageFromCurrentImageContext()->cgImage();
        UIGraphicsEndImageContext();
        Ink ink;
        for (size_t y = 0; y < image->height(); ++y) {
            for (size_t x = 0; x < image->width(); ++x) {
                // Pixels covered by about half or less are left out, so the soft edges of glyphs
                // do not count as ink.
                if (image->pixelAt(x, y).alpha > 128) {
                    ++ink.pixels;
                    ink.left = std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                }
            }
        }
        return ink;
    }
};

TEST_F(UIFontTest, TextIsMeasuredWithTheFontsOwnGlyphs) {
    const UIFont font = UIFont::systemFontOfSize(17);
    // A proportional face: the same count of narrow and wide letters differs.
    EXPECT_LT(UIStringDrawing::sizeWithFont("iiiiiiii", font).width, UIStringDrawing::sizeWithFont("WWWWWWWW", font).width / 2);
    EXPECT_GT(UIStringDrawing::sizeWithFont("Kestrin", UIFont::boldSystemFontOfSize(17)).width,
              UIStringDrawing::sizeWithFont("Kestrin", font).width);
    const double small = UIStringDrawing::sizeWithFont("Kestrin", font).width;
    const double large = UIStringDrawing::sizeWithFont("Kestrin", font.fontWithSize(34)).width;
    // The tolerance of 2 points leaves room for rounding at the two sizes.
    EXPECT_NEAR(large, 2 * small, 2);
    // One line is one line height, rounded up; each line break adds one.
    EXPECT_EQ(UIStringDrawing::sizeWithFont("Kestrin", font).height, std::ceil(font.lineHeight()));
    // Rounding happens once for the whole text, not for each line: a line height of 19.5 would
    // give 59 for three lines, not 60.
    EXPECT_EQ(UIStringDrawing::sizeWithFont("a\nb\nc", font).height, std::ceil(3 * font.lineHeight()));
    EXPECT_GT(font.lineHeight(), 17);
    EXPECT_LT(font.lineHeight(), 17 * 1.4);
    EXPECT_GT(font.ascender(), 0);
    EXPECT_LT(font.descender(), 0);
    // An empty text has no height either, not the height of one blank line.
    EXPECT_EQ(UIStringDrawing::sizeWithFont("", font), (CGSize{0, 0}));
    EXPECT_GT(UIStringDrawing::characterWidth(font), 0);
}

TEST_F(UIFontTest, WrappingWithinAWidthAddsLines) {
    const NSAttributes attributes{{NSFontAttributeName, UIFont::systemFontOfSize(15)}};
    const std::string text = "An encrypted personal vault keeps items in categories";
    // A zero in the size means no limit in that direction. This call therefore measures the text
    // on one line, while the next limits only the width.
    const CGRect wide = UIStringDrawing::boundingRectWithSize(text, {0, 0}, NSStringDrawingUsesLineFragmentOrigin, attributes);
    const CGRect narrow = UIStringDrawing::boundingRectWithSize(text, {100, 0}, NSStringDrawingUsesLineFragmentOrigin, attributes);
    EXPECT_LE(narrow.size.width, 100);
    // The text needs at least four lines at this width. The 4 taken off covers rounding: a single
    // line may be rounded up by almost 1, which counts four times here.
    EXPECT_GE(narrow.size.height, 4 * wide.size.height - 4);
    const CGRect cut = UIStringDrawing::boundingRectWithSize(text, {100, 30}, NSStringDrawingUsesLineFragmentOrigin, attributes);
    // The height given is a ceiling, and the text fills it: the full text needs more than 30.
    EXPECT_EQ(cut.size.height, 30);

    auto owner = std::make_shared<UILabel>();
    UILabel& label = *owner;
    label.setFont(UIFont::systemFontOfSize(15));
    label.setText(text);
    label.setNumberOfLines(2);
    const CGSize two = label.sizeThatFits({100, 0});
    // The limit of two lines decides the height, although the whole text would need at least four.
    EXPECT_EQ(two.height, std::ceil(2 * UIFont::systemFontOfSize(15).lineHeight()));
    label.setNumberOfLines(0);
    // Zero lines means no limit, so the label must agree with the direct measurement at the same
    // width.
    EXPECT_EQ(label.sizeThatFits({100, 0}).height, narrow.size.height);
    label.setNumberOfLines(1);
    // With a single line the label reports the full width of the text, even beyond the 100
    // offered.
    EXPECT_EQ(label.sizeThatFits({100, 0}).width, wide.size.width);
    // A plain text follows the label's font when it changes.
    label.setFont(UIFont::systemFontOfSize(30));
    // Going from 15 to 30 points should about double the width; 1.8 leaves a margin.
    EXPECT_GT(label.sizeThatFits({}).width, 1.8 * wide.size.width);
}

TEST_F(UIFontTest, TextStylesFollowTheContentSizeCategory) {
    EXPECT_EQ(UIFont::preferredFontForTextStyle(UIFontTextStyleBody).pointSize, 17);
    EXPECT_TRUE(UIFont::preferredFontForTextStyle(UIFontTextStyleHeadline).bold);
    struct Case {
        const char* style;
        const char* category;
        double size;
    };
    // The last two rows cover unknown names. An unknown category still gives the style a size, 15
    // for Subheadline, and an unknown style gives 17, the same as Body at Large.
    const Case cases[] = {
        {UIFontTextStyleBody, UIContentSizeCategoryExtraSmall, 14},
        {UIFontTextStyleBody, UIContentSizeCategoryExtraExtraExtraLarge, 23},
        {UIFontTextStyleBody, UIContentSizeCategoryAccessibilityExtraExtraExtraLarge, 53},
        {UIFontTextStyleCaption1, UIContentSizeCategoryLarge, 12},
        {UIFontTextStyleFootnote, UIContentSizeCategorySmall, 12},
        {UIFontTextStyleTitle1, UIContentSizeCategoryExtraLarge, 30},
        {UIFontTextStyleSubheadline, "no such category", 15},
        {"no such style", UIContentSizeCategoryLarge, 17},
    };
    for (const auto& c : cases) {
        // The category is passed in here, so the loop neither reads nor changes the one held by
        // the application.
        EXPECT_EQ(UIFont::preferredFontForTextStyle(c.style, c.category).pointSize, c.size) << c.style << " " << c.category;
    }
    int changes = 0;
    auto observer = NSNotificationCenter::defaultCenter().addObserverForName(
        UIContentSizeCategoryDidChangeNotification, nullptr, [&](const NSNotification&) { ++changes; });
    auto app = UIApplication::sharedApplication();
    app->setPreferredContentSizeCategory(UIContentSizeCategoryExtraLarge);
    // Setting the same category again must not post a second notification, hence the count of 1.
    app->setPreferredContentSizeCategory(UIContentSizeCategoryExtraLarge);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(UIFont::preferredFontForTextStyle(UIFontTextStyleBody).pointSize, 19);
    // The observer refers to the local counter, so it is removed before the counter goes away.
    NSNotificationCenter::defaultCenter().removeObserver(observer);
}

// Fonts follow the shared application's category only, and a new shared
// application starts at the default size.
TEST_F(UIFontTest, TextStylesFollowTheSharedApplicationOnly) {
    UIApplication::sharedApplication()->setPreferredContentSizeCategory(UIContentSizeCategoryExtraSmall);
    EXPECT_EQ(UIFont::preferredContentSizeCategory(), UIContentSizeCategoryExtraSmall);
    EXPECT_EQ(UIFont::preferredFontForTextStyle(UIFontTextStyleBody).pointSize, 14);
    auto other = std::make_shared<UIApplication>();
    other->setPreferredContentSizeCategory(UIContentSizeCategoryExtraExtraExtraLarge);
    // Changing an application that is not the shared one leaves the size at 14.
    EXPECT_EQ(UIFont::preferredFontForTextStyle(UIFontTextStyleBody).pointSize, 14);
    UIApplication::setSharedApplication(other);
    // The category was set before this application became the shared one, and it counts as soon as
    // the switch is made.
    EXPECT_EQ(UIFont::preferredFontForTextStyle(UIFontTextStyleBody).pointSize, 23);
    UIApplication::resetSharedApplication();
    EXPECT_EQ(UIFont::preferredFontForTextStyle(UIFontTextStyleBody).pointSize, 17);
    // The Large category belongs to a new application, not to either of the two used above.
    EXPECT_EQ(UIApplication::sharedApplication()->preferredContentSizeCategory(), UIContentSizeCategoryLarge);
}

TEST_F(UIFontTest, FontsAreFoundByTheirPlatformNames) {
    EXPECT_TRUE(UIFont::fontWithNameIfAvailable("HelveticaNeue-Bold", 12));
    // Names are accepted with a space as well as with the hyphen of PostScript names.
    EXPECT_TRUE(UIFont::fontWithNameIfAvailable("Helvetica Light", 12));
    EXPECT_TRUE(UIFont::fontWithNameIfAvailable("Georgia-Italic", 12));
    EXPECT_TRUE(UIFont::fontWithNameIfAvailable("DejaVu Sans", 12));
    EXPECT_FALSE(UIFont::fontWithNameIfAvailable("NoSuchFace-Regular", 12));
    // An empty name finds nothing; it does not fall back to the system face.
    EXPECT_FALSE(UIFont::fontWithNameIfAvailable("", 12));
    EXPECT_EQ(UIFont::fontWithName("HelveticaNeue-Bold", 12).familyName(), "Helvetica Neue");
    const auto names = UIFont::fontNamesForFamilyName("Helvetica Neue");
    ASSERT_FALSE(names.empty());
    const auto bold = std::find_if(names.begin(), names.end(), [](const std::string& n) {
        // Bold italic faces also contain "Bold", so italics are ruled out to leave the upright
        // bold.
        return n.find("Bold") != std::string::npos && n.find("Italic") == std::string::npos;
    });
    // This has to stop the test on failure, because the next line reads through the iterator.
    ASSERT_NE(bold, names.end());
    EXPECT_EQ(*bold, "HelveticaNeue-Bold");
    const auto families = UIFont::familyNames();
    EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
    EXPECT_NE(std::find(families.begin(), families.end(), "Helvetica"), families.end());
    EXPECT_TRUE(UIFont::fontNamesForFamilyName("No Such Family").empty());
    // Faces differ: a serif, a monospace and a bold draw differently from the system face.
    const long regular = inkOf("Kestrin", UIFont::systemFontOfSize(20)).pixels;
    // Bold must leave at least 15 percent more ink, enough to show that a heavier face was really
    // drawn. For the serif only a difference is asked, as it could be heavier or lighter.
    EXPECT_GT(inkOf("Kestrin", UIFont::fontWithName("Helvetica-Bold", 20)).pixels, regular * 1.15);
    EXPECT_NE(inkOf("Kestrin", UIFont::fontWithName("Georgia", 20)).pixels, regular);
}

TEST_F(UIFontTest, TheIconFontDrawsPictogramsAtTheAppsCodePoints) {
    const auto icons = UIFont::fontWithNameIfAvailable("Kestrin", 30);
    // The result is dereferenced from here on, so the test cannot go on without it.
    ASSERT_TRUE(icons);
    EXPECT_EQ(icons->familyName(), "Kestrin");
    const std::string lock = "\xEF\x80\xA3";  // U+F023
    const std::string star = "\xEF\x80\x85";  // U+F005
    const Ink a = inkOf(lock, *icons), b = inkOf(star, *icons);
    // At 30 points and scale 2 a pictogram is about 60 pixels across; fewer than 300 inked pixels
    // would mean that next to nothing was drawn.
    EXPECT_GT(a.pixels, 300);
    EXPECT_GT(b.pixels, 300);
    // If both code points were missing, the same replacement box would be drawn twice and the
    // counts would match.
    EXPECT_NE(a.pixels, b.pixels);
    // A pictogram, not a missing-glyph box: the lock is about as wide as its size.
    EXPECT_GT(UIStringDrawing::sizeWithFont(lock, *icons).width, 15);
    EXPECT_LT(UIStringDrawing::sizeWithFont(lock, *icons).width, 40);

    // In a label that mixes text and an icon, each run takes its own font.
    NSAttributedString mixed("Cards ", {{NSFontAttributeName, UIFont::systemFontOfSize(17)}});
    // The font travels with each run as an attribute. The icon font is brought from 30 down to 17
    // points to match the text beside it.
    mixed.appendAttributedString(NSAttributedString(lock, {{NSFontAttributeName, icons->fontWithSize(17)}}));
    const double withIcon = UIStringDrawing::boundingRectWithSize(mixed, {0, 0}, 0).size.width;
    // The icon must add more than 8 points, roughly half its size. A dropped glyph would add
    // nothing.
    EXPECT_GT(withIcon, UIStringDrawing::sizeWithFont("Cards ", UIFont::systemFontOfSize(17)).width + 8);
}

}  // namespace
}  // namespace kestrin::test
