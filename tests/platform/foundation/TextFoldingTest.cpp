#include "platform/foundation/TextFolding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/UnicodeText.h"

using platform::TextFolding;

namespace {

constexpr unsigned kCase = TextFolding::Case;
constexpr unsigned kDiacritics = TextFolding::Diacritics;
constexpr unsigned kWidth = TextFolding::Width;

TEST(TextFoldingTest, EachFoldRemovesItsOwnDifference) {
    const struct {
        const char* text;
        unsigned folds;
        const char* expected;
    } cases[] = {
        {"Généric Picture", 0, "Généric Picture"},
        {"Généric Picture", kCase, "généric picture"},
        {"Généric Picture", kDiacritics, "Generic Picture"},
        {"Généric Picture", TextFolding::kSearch, "generic picture"},
        {"ÀÉÎÕÜÇÑŸ", kCase | kDiacritics, "aeioucny"},
        {"ÀÉÎÕÜÇÑŸ", kCase, "àéîõüçñÿ"},
        {"e\u0301", kCase, "é"},  // composed again when the mark stays
        {"e\u0301", kDiacritics, "e"},
        {"Ångström", kDiacritics, "Angstrom"},
        {"Straße", kCase, "strasse"},  // full case folding
        {"STRAẞE", kCase, "strasse"},
        {"Straße", kDiacritics, "Straße"},
        {"İstanbul", kCase, "i\u0307stanbul"},
        {"İstanbul", kCase | kDiacritics, "istanbul"},
        {"IRMAK ırmak", TextFolding::kSearch, "irmak ırmak"},
        {"ΣΊΣΥΦΟΣ ς", TextFolding::kSearch, "σισυφοσ σ"},
        {"ДЖЁ й", kCase | kDiacritics, "дже и"},
        {"Łódź Ørsted æ œ", TextFolding::kSearch, "łodz ørsted æ œ"},  // letters without a mark stay
        {"\uFF21\uFF42\uFF43\uFF11", kWidth, "Abc1"},  // full-width Latin letters and digits
        {"\uFF21\uFF42\uFF43", kCase, "\uFF41\uFF42\uFF43"},
        {"\uFF76\uFF9E", kWidth, "\u30AC"},  // half-width katakana and its voiced mark
        {"\u30AC", kDiacritics, "\u30AB"},
        {"\u2764\uFE0F", kDiacritics, "\u2764"},  // the variation selector is a mark
        {"\U0001F44D\U0001F3FD \U0001F469\u200D\U0001F4BB", TextFolding::kSearch,
         "\U0001F44D\U0001F3FD \U0001F469\u200D\U0001F4BB"},  // skin tones and joiners stay
        {"\u0391\u0345", kCase | kDiacritics, "\u03B1\u03B9"},  // the subscript iota becomes a letter
        {"한국어 日本", TextFolding::kSearch, "한국어 日本"},
        {"bad\xff\xc3", kCase | kDiacritics, "bad\xff\xc3"},  // malformed bytes kept as they are
        {"\xC0\x80\xC3\x89t\xC3\xA9\xED\xA0\x80", TextFolding::kSearch, "\xC0\x80" "ete\xED\xA0\x80"},
        {"", TextFolding::kSearch, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(TextFolding::fold(c.text, c.folds), c.expected) << c.text << " " << c.folds;
}

// Appending folded text gives what fold gives, whatever the text, after what
// the buffer already held.
TEST(TextFoldingTest, AppendedFoldedTextEqualsTheFoldedText) {
    std::string everyASCII;
    for (int c = 1; c < 128; ++c) everyASCII.push_back(static_cast<char>(c));
    const std::vector<std::string> texts = {
        "", "Hello WORLD 42", everyASCII, "Crème BRÛLÉE", "ÀÉÎÕÜ àéîõü", "İstanbul", "ǅemal", "ΣΊΣΥΦΟΣ", "日本語 ABC",
        "e\xCC\x81", "mixed ASCII then é",
    };
    for (unsigned folds : {0u, kCase, kDiacritics, kWidth, TextFolding::kSearch}) {
        for (const std::string& text : texts) {
            std::string out = "held:";
            const size_t appended = TextFolding::appendFolded(text, folds, out);
            const std::string folded = TextFolding::fold(text, folds);
            EXPECT_EQ(out, "held:" + folded) << text;
            EXPECT_EQ(appended, folded.size()) << text;
        }
    }
}

// Plain ASCII takes a path of its own: it must fold as the general rule does.
TEST(TextFoldingTest, TheASCIIPathFoldsAsTheGeneralRule) {
    for (unsigned folds : {kCase, kDiacritics, kWidth, TextFolding::kSearch}) {
        for (int c = 0; c < 128; ++c) {
            const std::string ascii(1, static_cast<char>(c));
            // A leading "é" sends the text through the general rule.
            const std::string general = TextFolding::fold("\xC3\xA9" + ascii, folds);
            const std::string accent = TextFolding::fold("\xC3\xA9", folds);
            EXPECT_EQ(general, accent + TextFolding::fold(ascii, folds)) << c << " " << folds;
        }
    }
}

// The search's store of folded texts makes room for three times a text's
// size: no character may fold longer. Every expanding case folding and every
// width form is in the first two planes.
TEST(TextFoldingTest, NoCharacterFoldsToMoreThanThreeTimesItsSize) {
    for (char32_t c = 0x80; c <= 0x1FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::string text;
        platform::unicode::appendUTF8(text, c);
        for (unsigned folds : {TextFolding::kSearch, kCase | kWidth, kCase}) {
            const size_t size = TextFolding::fold(text, folds).size();
            if (size > 3 * text.size()) ADD_FAILURE() << std::hex << static_cast<uint32_t>(c) << " " << folds;
        }
    }
}

}  // namespace
