#include "platform/graphics/NSAttributedString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// The runs cover the text end to end, in order, without gaps.
void expectRunsCover(const NSAttributedString& text, const std::string& label) {
    size_t at = 0;
    for (const auto& run : text.runs()) {
        EXPECT_EQ(run.range.location, at) << label;
        EXPECT_GT(run.range.length, 0u) << label;
        at = run.range.end();
    }
    EXPECT_EQ(at, text.length()) << label;
}

TEST(NSAttributedStringTest, AppendsKeepTheLengthAndTheRunsInStepWithTheText) {
    struct Piece {
        std::string text;
        size_t units;  // UTF-16 units
        int tag;
    };
    const std::vector<Piece> pieces = {
        {"plain ", 6, 1},
        {"", 0, 2},                           // nothing appended
        {"caf\xC3\xA9 ", 5, 3},               // two bytes, one unit
        {"\xE2\x82\xAC", 1, 4},               // three bytes, one unit
        {"\xF0\x9F\x94\x91 key", 6, 5},       // four bytes, a surrogate pair
        {"\n", 1, 6},
    };
    NSAttributedString text;
    std::string expected;
    size_t units = 0;
    for (const auto& piece : pieces) {
        text.appendAttributedString(NSAttributedString(piece.text, {{"tag", piece.tag}}));
        expected += piece.text;
        units += piece.units;
        EXPECT_EQ(text.string(), expected) << piece.text;
        EXPECT_EQ(text.length(), units) << piece.text;
        EXPECT_EQ(text.length(), utf16Length(text.string())) << piece.text;
        expectRunsCover(text, piece.text);
    }
    // Each piece keeps its own attributes, found by UTF-16 position.
    EXPECT_EQ(std::any_cast<int>(text.attributeAtIndex("tag", 0)), 1);
    EXPECT_EQ(std::any_cast<int>(text.attributeAtIndex("tag", 6)), 3);
    EXPECT_EQ(std::any_cast<int>(text.attributeAtIndex("tag", 11)), 4);
    EXPECT_EQ(std::any_cast<int>(text.attributeAtIndex("tag", 12)), 5);
    EXPECT_EQ(std::any_cast<int>(text.attributeAtIndex("tag", 18)), 6);
    EXPECT_FALSE(text.attributeAtIndex("tag", 19).has_value());

    // Replacing and appending go on from the kept length.
    text.replaceCharactersInRange({12, 2}, "K");  // the key sign becomes one unit
    EXPECT_EQ(text.length(), units - 1);
    EXPECT_EQ(text.length(), utf16Length(text.string()));
    expectRunsCover(text, "replaced");
    text.replaceCharactersInRange({0, 0}, "\xC3\xA0");
    text.appendAttributedString(NSAttributedString(text));
    EXPECT_EQ(text.length(), 2 * units);
    EXPECT_EQ(text.length(), utf16Length(text.string()));
    expectRunsCover(text, "appended to a copy of itself");
}

TEST(NSAttributedStringTest, WalkingUtf16PositionsInOrderFindsTheSameOffsetsAsFromTheStart) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x94\x91z";  // units: a é € (pair) z
    size_t bytes = 0;
    size_t units = 0;
    for (size_t position = 0; position <= 7; ++position) {
        size_t walked = 0;
        const size_t offset = utf8OffsetAdvancingUtf16(text, bytes, position - units, &walked);
        EXPECT_EQ(offset, utf8OffsetOfUtf16(text, position)) << position;
        bytes = offset;
        units += walked;
    }
    // Inside the surrogate pair the offset rounds down to the pair's start.
    EXPECT_EQ(utf8OffsetOfUtf16(text, 4), 6u);
    EXPECT_EQ(utf8OffsetOfUtf16(text, 5), 10u);
}

}  // namespace
}  // namespace platform
