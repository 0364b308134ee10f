/*
 * Checks the helpers that build and change attributed strings: icons beside a text, marked runs,
 * replacements, arrows, and fonts or shadows on a part. Most tests compare the plain string and
 * then read attributes at single positions, as a right text may still carry its font in the wrong
 * place. The helpers under util hand back a new string, while those under Utils change the one
 * passed in.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/UnicodeText.h"
#include "platform/graphics/UIFont.h"
#include "ui/common/NSAttributedString+util.h"
#include "ui/common/NSMutableAttributedString+Utils.h"
#include "ui/common/iconFont.h"

namespace kestrin::test {
namespace {

using platform::NSAttributedString;

// The pointer form of any_cast gives null for an empty value or another type instead of throwing,
// so a position without a font comes back as nullopt. The font is copied out before the local
// value ends.
std::optional<platform::UIFont> fontAt(const NSAttributedString& text, size_t index) {
    std::any value = text.attributeAtIndex(platform::NSFontAttributeName, index);
    if (auto* font = std::any_cast<platform::UIFont>(&value)) return *font;
    return std::nullopt;
}

// Asks just whether the attribute is there and not which underline style it holds.
bool underlinedAt(const NSAttributedString& text, size_t index) {
    return text.attributeAtIndex(platform::NSUnderlineStyleAttributeName, index).has_value();
}

// Both icon names must be known to the icon font, since these are dereferenced before any test
// runs.
const std::string kLock = *iconFont::stringForIconName("icon-lock");
const std::string kCopy = *iconFont::stringForIconName("icon-copy");

TEST(NSAttributedStringUtilTest, IconsTakeTheIconFontAtTheStylesSize) {
    const auto style = platform::UIFontTextStyleBody;
    const auto styleFont = platform::UIFont::preferredFontForTextStyle(style);
    struct Case {
        const char* label;
        NSAttributedString text;
        std::string expected;
        // Positions count an icon as one character: in the case with both icons, the first icon, a
        // space, the five letters and another space put the second icon at 8.
        std::vector<size_t> iconPositions;
    };
    // A missing part takes its separating space with it, so an icon alone stands without one and
    // two icons without text have a single space between them.
    const Case cases[] = {
        {"end icon", util::attributedStringWithTextEndIcon("Cards", kLock, style), "Cards " + kLock, {6}},
        {"end icon alone", util::attributedStringWithTextEndIcon(std::nullopt, kLock, style), kLock, {0}},
        {"start icon", util::attributedStringWithTextStartIcon("Cards", kLock, style), kLock + " Cards", {0}},
        {"no icon", util::attributedStringWithTextStartIcon("Cards", std::nullopt, style), "Cards", {}},
        {"both", util::attributedStringWithTextStartIconEndIcon("Cards", kLock, kCopy, style),
         kLock + " Cards " + kCopy, {0, 8}},
        {"both without text", util::attributedStringWithTextStartIconEndIcon(std::nullopt, kLock, kCopy, style),
         kLock + " " + kCopy, {0, 2}},
        {"only the end one", util::attributedStringWithTextStartIconEndIcon("Cards", std::nullopt, kCopy, style),
         "Cards " + kCopy, {6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.text.string(), c.expected);
        for (size_t i = 0; i < c.text.length(); ++i) {
            auto font = fontAt(c.text, i);
            ASSERT_TRUE(font.has_value()) << i;
            // The icon font may appear at the listed positions and nowhere else, the spaces beside
            // the icons included. The size is the style's at all positions.
            const bool icon = std::find(c.iconPositions.begin(), c.iconPositions.end(), i) != c.iconPositions.end();
            EXPECT_EQ(font->fontName, icon ? iconFont::kFontName : styleFont.fontName) << i;
            EXPECT_EQ(font->pointSize, styleFont.pointSize) << i;
        }
    }
}

TEST(NSAttributedStringUtilTest, MarkedRunsAreUnderlinedAndTheirMarkersRemoved) {
    struct Case {
        const char* input;
        const char* output;
        std::vector<bool> underlined;  // per output position
    };
    // An opening marker needs a later closing one. The first case has two pairs, which leave bc at
    // 1 and 2 and e at 4 underlined. Markers without a partner stay in the text as they are: in
    // the fourth case the leading closing marker keeps its four characters, so the underlined y is
    // at 5.
    const Case cases[] = {
        {"a[h]bc[/h]d[h]e[/h]", "abcde", {false, true, true, false, true}},
        {"a[h]bc", "a[h]bc", {false, false, false, false, false, false}},
        {"[/h]x[h]y", "[/h]x[h]y", std::vector<bool>(9, false)},
        {"[/h]x[h]y[/h]", "[/h]xy", {false, false, false, false, false, true}},
        {"plain", "plain", std::vector<bool>(5, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        auto out = util::underLineIfNeeded(NSAttributedString(c.input));
        EXPECT_EQ(out.string(), c.output);
        // The output is compared first, then one flag for each of its positions, counted after the
        // markers were removed.
        for (size_t i = 0; i < c.underlined.size(); ++i) EXPECT_EQ(underlinedAt(out, i), c.underlined[i]) << i;
    }
}

TEST(NSAttributedStringUtilTest, ReplacementNeverSearchesInsideWhatItInserted) {
    NSAttributedString base("ab-ab", {{platform::NSForegroundColorAttributeName, platform::UIColor::redColor()}});
    // The inserted text contains the searched one twice. A search that went on inside it would
    // find new matches without end; it has to continue behind the insertion.
    auto out = util::replaceSubstring(base, "ab", NSAttributedString("abab"));
    EXPECT_EQ(out.string(), "abab-abab");
    // Position 4 is the dash between the two replacements, which keeps its red. Position 0 is
    // inserted text and brings its own attributes, here none.
    EXPECT_TRUE(out.attributeAtIndex(platform::NSForegroundColorAttributeName, 4).has_value())
        << "the rest keeps its attributes";
    EXPECT_FALSE(out.attributeAtIndex(platform::NSForegroundColorAttributeName, 0).has_value());
    // An empty search text would match everywhere, so it changes nothing.
    EXPECT_EQ(util::replaceSubstring(base, "", NSAttributedString("x")).string(), "ab-ab");
}

TEST(NSAttributedStringUtilTest, ArrowsBecomeTheCaretGlyphAtTheTextsSize) {
    NSAttributedString text("Go --> there", {{platform::NSFontAttributeName, platform::UIFont::systemFontOfSize(13)}});
    auto out = util::addArrowIfNeeded(text);
    const std::string caret = *iconFont::stringForIconName("icon-caret-right");
    EXPECT_EQ(out.string(), "Go " + caret + " there");
    // The three characters before the arrow put the glyph at 3. It takes the icon font but keeps
    // the size 13 of the text around it.
    auto font = fontAt(out, 3);
    ASSERT_TRUE(font.has_value());
    EXPECT_EQ(font->fontName, iconFont::kFontName);
    EXPECT_EQ(font->pointSize, 13);
    // An empty text has no character to read a font from and must come back empty.
    EXPECT_EQ(util::addArrowIfNeeded(NSAttributedString()).string(), "");
}

TEST(NSAttributedStringUtilTest, BoldRunsAreFoundWithoutCase) {
    NSAttributedString text("AB ab aB abc");
    Utils::putInBoldOccurencesOfString(text, "ab", 15);
    // The pairs start at 0, 3, 6 and 9, in whatever case they are written. The last is the
    // beginning of a longer word, so matches are not limited to whole words.
    for (size_t i : {0, 1, 3, 4, 6, 7, 9, 10}) {
        auto font = fontAt(text, i);
        ASSERT_TRUE(font.has_value()) << i;
        EXPECT_TRUE(font->bold);
        EXPECT_EQ(font->pointSize, 15);
    }
    // The space between two matches and the c after the last one stay without a font, so the bold
    // stops exactly at the match.
    EXPECT_FALSE(fontAt(text, 2).has_value());
    EXPECT_FALSE(fontAt(text, 11).has_value());
    NSAttributedString untouched("abc");
    // An empty search text leaves the string without any font.
    Utils::putInBoldOccurencesOfString(untouched, "", 15);
    EXPECT_FALSE(fontAt(untouched, 0).has_value());
}

TEST(NSAttributedStringUtilTest, FontsAndShadowsGoOnAStartAndALength) {
    NSAttributedString text("abcdef");
    // Start 2 and length 3 cover positions 2, 3 and 4. Taking the 3 for an end position would
    // leave 4 without the font.
    Utils::setFont(text, platform::UIFont::systemFontOfSize(9), 2, 3);
    EXPECT_FALSE(fontAt(text, 1).has_value());
    EXPECT_TRUE(fontAt(text, 2).has_value());
    EXPECT_TRUE(fontAt(text, 4).has_value());
    EXPECT_FALSE(fontAt(text, 5).has_value());
    // The last two numbers are again a start and a length, so the first character alone gets the
    // shadow. No blur radius is passed, and it comes out as 0.
    Utils::setShadowWithColor(text, platform::UIColor::blackColor(), {1, 2}, 0, 1);
    auto value = text.attributeAtIndex(platform::NSShadowAttributeName, 0);
    auto* shadow = std::any_cast<platform::NSShadow>(&value);
    // Ends the test here if there is no shadow, because the next lines read through the pointer.
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->shadowOffset, (platform::CGSize{1, 2}));
    EXPECT_EQ(shadow->shadowBlurRadius, 0);
    EXPECT_FALSE(text.attributeAtIndex(platform::NSShadowAttributeName, 1).has_value());
}

}  // namespace
}  // namespace kestrin::test
