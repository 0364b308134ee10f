/*
 * Checks the parsing of [b]...[/b] markup at three levels: the whole-text parser, the single
 * scanner steps, and the attributed text built from them. Parsing strips the markers and reports
 * spans as ranges in the cleaned text, counted in UTF-16 units. Much of the tables is about
 * malformed markup, where the expected result is an odd but defined one and not an error.
 */
#include <any>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ZMExtensions/BBCodeScanner.h"
#include "ZMExtensions/BBCodeTag.h"
#include "ZMExtensions/NSMutableAttributedString+BBCode.h"
#include "ZMExtensions/String+BBCode.h"

namespace {

using platform::NSMakeRange;
using platform::NSNotFound;
using platform::NSRange;
using Ranges = std::vector<NSRange>;

// In the first case the markers go and "world" starts at 6 in the cleaned text, with length 5. In
// the second, the range of "c" is 6 because it counts in "a and c", where the markers of the
// earlier span are gone too.
TEST(BBCodeTest, ParsesMarkupIntoCleanTextAndRanges) {
    struct Case {
        const char* text;
        const char* cleaned;
        // An entry may have location NSNotFound: the span was seen, but its text is not in the
        // cleaned string. Callers have to check for that before using the range.
        Ranges ranges;
    } cases[] = {
        {"Hello [b]world[/b]!", "Hello world!", {NSMakeRange(6, 5)}},
        {"[b]a[/b] and [b]c[/b]", "a and c", {NSMakeRange(0, 1), NSMakeRange(6, 1)}},
        // The first occurrence of the span's text, not the tagged one.
        {"cat [b]cat[/b]", "cat cat", {NSMakeRange(0, 3)}},
        // Only one kind of marker: unchanged, markers included.
        {"[b]Save", "[b]Save", {}},
        {"Save[/b]", "Save[/b]", {}},
        // An empty span is dropped.
        {"[b][/b]x", "x", {}},
        // An opening marker without a closing one: no span, but its marker goes.
        {"[b]a[/b] [b]c", "a c", {NSMakeRange(0, 1)}},
        {"[b]never closed [b]", "[b]never closed [b]", {}},
        // Found ignoring case, removed only exactly.
        {"[B]x[/B]", "[B]x[/B]", {NSMakeRange(3, 1)}},
        {"no markers at all", "no markers at all", {}},
        {"", "", {}},
        // A span holding another opening marker no longer occurs once cleaned.
        {"[b]a[b]c[/b]", "ac", {NSMakeRange(NSNotFound, 0)}},
        // Ranges count UTF-16 units: the emoji before the span takes two.
        {"\xF0\x9F\x98\x80 [b]\xC3\xA9t\xC3\xA9[/b]", "\xF0\x9F\x98\x80 \xC3\xA9t\xC3\xA9", {NSMakeRange(3, 3)}},
    };
    for (const auto& c : cases) {
        // parseBBCode() rewrites its argument, so each case works on a copy of its own.
        std::string text = c.text;
        const auto ranges = zm::parseBBCode(text, "b");
        EXPECT_EQ(text, c.cleaned) << c.text;
        EXPECT_EQ(ranges, c.ranges) << c.text;
    }
}

TEST(BBCodeTest, ScannerStepsFollowThePlatformScanner) {
    zm::BBCodeScanner scanner("xx[b]bold[/b]tail");
    EXPECT_TRUE(zm::scanBBCodeOpeningTag(scanner, "b"));
    // Two characters "xx" plus three for "[b]": the scanner stands just behind the marker, where
    // the span's text begins.
    EXPECT_EQ(scanner.scanLocation(), 5u);
    EXPECT_EQ(zm::scanBBCodeClosingTag(scanner, "b"), "bold");
    // The closing step left the scanner before "tail". Searching for another opening marker fails
    // there and still uses up the rest, so a failed step cannot be retried from the same place.
    EXPECT_FALSE(zm::scanBBCodeOpeningTag(scanner, "b"));
    EXPECT_TRUE(scanner.isAtEnd());

    zm::BBCodeScanner unclosed("[b]tail");
    EXPECT_TRUE(zm::scanBBCodeOpeningTag(unclosed, "b"));
    // The missing closing marker gives no text, yet the scanner has moved to the end all the same.
    EXPECT_EQ(zm::scanBBCodeClosingTag(unclosed, "b"), std::nullopt);
    EXPECT_TRUE(unclosed.isAtEnd());

    zm::BBCodeScanner caseless("[B]x[/B]");
    EXPECT_TRUE(zm::scanBBCodeOpeningTag(caseless, "b"));
    EXPECT_EQ(zm::scanBBCodeClosingTag(caseless, "b"), "x");
}

TEST(BBCodeTest, TagRawValues) {
    EXPECT_EQ(zm::rawValue(zm::BBCodeTag::Bold), "b");
    EXPECT_EQ(zm::bbcodeTagFromRawValue("b"), zm::BBCodeTag::Bold);
    // Raw values are matched exactly, unlike the scanner, which accepts "[B]" for "b".
    EXPECT_EQ(zm::bbcodeTagFromRawValue("B"), std::nullopt);
    EXPECT_EQ(zm::bbcodeTagFromRawValue(""), std::nullopt);
    EXPECT_EQ(zm::bbcodeOpeningMarker("b"), "[b]");
    EXPECT_EQ(zm::bbcodeClosingMarker("b"), "[/b]");
}

std::string stringAttribute(const platform::NSAttributedString& text, const char* name, size_t index) {
    // An empty value means that the attribute is not set at this index. A value that is not a
    // std::string makes any_cast throw, which fails the test.
    const auto value = text.attributeAtIndex(name, index);
    return value.has_value() ? std::any_cast<std::string>(value) : "<none>";
}

TEST(BBCodeTest, AttributedTextAddsTagAttributesOverDefaults) {
    const platform::NSAttributes defaults{{platform::NSFontAttributeName, std::string("Regular")},
                                          {platform::NSForegroundColorAttributeName, std::string("grey")}};
    const platform::NSAttributes bold{{platform::NSFontAttributeName, std::string("Bold")}};

    const auto text = zm::attributedStringWithBBCode("Hello [b]world[/b]!", zm::BBCodeTag::Bold, defaults, bold);
    EXPECT_EQ(text.string(), "Hello world!");
    for (size_t i = 0; i < text.length(); ++i) {
        // "world" covers the indices 6 to 10 of "Hello world!", that is 6 plus its length 5, with
        // 11 excluded.
        const bool tagged = i >= 6 && i < 11;
        EXPECT_EQ(stringAttribute(text, platform::NSFontAttributeName, i), tagged ? "Bold" : "Regular") << i;
        // A default the tag attributes do not name stays on the span.
        EXPECT_EQ(stringAttribute(text, platform::NSForegroundColorAttributeName, i), "grey") << i;
    }
}

TEST(BBCodeTest, AttributedTextSkipsSpansItCannotFindAndNeverCrashes) {
    const platform::NSAttributes defaults{{platform::NSFontAttributeName, std::string("Regular")}};
    const platform::NSAttributes bold{{platform::NSFontAttributeName, std::string("Bold")}};
    struct Case {
        const char* text;
        const char* cleaned;
        // A single index is enough because the one span that gets the bold font, "x", is one
        // character long.
        size_t boldAt;  // NSNotFound: nothing bold
    } cases[] = {
        {"[b]a[b]c[/b]", "ac", NSNotFound},
        {"no markup", "no markup", NSNotFound},
        {"[b]open only", "[b]open only", NSNotFound},
        {"close only[/b]", "close only[/b]", NSNotFound},
        {"[b]x[/b] [b]dangling", "x dangling", 0},
        {"[/b][b]", "", NSNotFound},
    };
    for (const auto& c : cases) {
        // The first case yields a span located at NSNotFound. Applying attributes to that range
        // would reach outside the text, so it has to be skipped.
        const auto text = zm::attributedStringWithBBCode(c.text, zm::BBCodeTag::Bold, defaults, bold);
        EXPECT_EQ(text.string(), c.cleaned) << c.text;
        for (size_t i = 0; i < text.length(); ++i)
            EXPECT_EQ(stringAttribute(text, platform::NSFontAttributeName, i), i == c.boldAt ? "Bold" : "Regular")
                << c.text << " at " << i;
    }
}

}  // namespace
