/*
 * Checks that an icon name leads to the right character of the icon font, both through the font
 * class and through the item model, which must agree. The table of names and codes is checked on
 * its own for duplicates and for codes outside the expected ranges. An unknown name gives no value
 * from the font class but an empty string from the item model. The last test needs the font itself
 * to be installed.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/IconGlyphTable.h"
#include "items/IconGlyphs.h"
#include "platform/foundation/UnicodeText.h"
#include "ui/common/iconFont.h"

namespace kestrin::test {
namespace {

// Widens each UTF-16 unit on its own and joins no surrogate pairs. A character above 0xFFFF would
// come out as two elements and fail the comparison with a string of length one.
std::u32string codePoints(const std::string& text) {
    std::u32string out;
    for (char16_t unit : platform::unicode::toUTF16(text)) out.push_back(unit);
    return out;
}

TEST(iconFontTest, NamesGiveTheirGlyphAtTheFontsCodePoint) {
    struct Case {
        const char* name;
        char32_t code;
    };
    const Case cases[] = {
        {"icon-lock", 0xF023},        {"icon-print", 0xF02F},        {"icon-folder-open-alt", 0xF115},
        {"icon-glass", 0xF000},       {"icon-zoom-out", 0xF010},     {"icon-refresh", 0xF021},
        {"icon-fullscreen", 0xF0B2},  {"icon-group", 0xF0C0},        {"icon-caret-right", 0xF0DA},
        {"icon-plus-sign-2", 0xF0FE}, {"icon-spinner", 0xF110},      {"icon-KestrinMac", 0xE000},
        {"icon-tux", 0xE002},         {"icon-windows", 0xE007},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto glyph = iconFont::stringForIconName(c.name);
        ASSERT_TRUE(glyph.has_value());
        EXPECT_EQ(codePoints(*glyph), std::u32string(1, c.code)) << "one UTF-16 character of the font";
    }
    EXPECT_FALSE(iconFont::stringForIconName("icon-nothing").has_value());
    EXPECT_FALSE(iconFont::stringForIconName("").has_value());
}

TEST(iconFontTest, TheTableHoldsEveryNameOnceAndNoCodeTwice) {
    std::set<std::string_view> names;
    std::set<char32_t> codes;
    for (const auto& entry : IconGlyphTable::entries()) {
        SCOPED_TRACE(std::string(entry.name));
        // insert() reports false for a value already in the set, so a duplicate fails at its own
        // entry, with the name in the trace.
        EXPECT_TRUE(names.insert(entry.name).second) << "name listed twice";
        EXPECT_TRUE(codes.insert(entry.codePoint).second) << "code given twice";
        EXPECT_TRUE(entry.name.starts_with("icon-"));
        // Both ranges lie in Unicode's private use area. They offer 8 + 278 = 286 codes for 257
        // names, so gaps are allowed.
        const bool privateUse = (entry.codePoint >= 0xE000 && entry.codePoint <= 0xE007) ||
                                (entry.codePoint >= 0xF000 && entry.codePoint <= 0xF115);
        EXPECT_TRUE(privateUse);
    }
    // Adding or removing an icon changes both counts, and these numbers must follow.
    EXPECT_EQ(names.size(), 257u);
    EXPECT_EQ(iconFont::availableIcon().size(), 257u);
    EXPECT_EQ(iconFont::availableIcon().at("icon-print"), *iconFont::stringForIconName("icon-print"));
}

TEST(iconFontTest, TheItemModelAnswersFromTheSameTable) {
    for (const char* name : {IconGlyphs::kIconCopy, IconGlyphs::kIconLock, IconGlyphs::kIconCloud,
                             IconGlyphs::kIconDesktop, IconGlyphs::kIconWarningSign}) {
        // The "?" matters: a name missing from the table gives "" on the left, which then differs
        // and fails instead of passing as equal.
        EXPECT_EQ(IconGlyphs::stringForIconName(name), iconFont::stringForIconName(name).value_or("?")) << name;
    }
    EXPECT_EQ(IconGlyphs::stringForIconName("icon-nothing"), "");
}

TEST(iconFontTest, TheFontIsInstalledUnderTheAppsName) {
    auto font = iconFont::iconFontAtSize(22);
    ASSERT_TRUE(font.has_value()) << "the icon font is installed by scripts/setup";
    EXPECT_EQ(font->fontName, iconFont::kFontName);
    EXPECT_EQ(font->pointSize, 22);
}

}  // namespace
}  // namespace kestrin::test
