/*
 * Checks the guesses that four pressed keys stand for: a key carries a digit, a colour and a
 * shape, so four presses have 3*3*3*3 = 81 readings. One producer takes button components, puts
 * digits first and answers an optional; the other takes property keys, puts colours first and
 * answers a plain list that the checks of the caller then go through. The joined form, the removal
 * of the last part and the values read from a single key are covered as well.
 */
#include "ui/auth/tripin/TripinPassword.h"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "ui/auth/tripin/TriPinUtils.h"
#include "ui/auth/tripin/TripinButtonComponent.h"

namespace kestrin::test {
namespace {

// No part occurs twice among the four keys, so a swapped key or a swapped part changes the text of
// a reading and is noticed.
std::vector<TripinButtonComponent> fourKeys() {
    return {{"D-1", "C-Red", "S-Star"}, {"D-2", "C-Blue", "S-+"}, {"D-3", "C-White", "S-Heart"},
            {"D-0", "C-Yellow", "S-Square"}};
}

TEST(TripinPasswordTest, FourKeysGiveTheirEightyOneReadingsDigitsFirst) {
    const auto candidates = TripinPassword::allTripinPasswordsToCheckWithTripinButtons(fourKeys());
    ASSERT_TRUE(candidates);
    ASSERT_EQ(candidates->size(), 81u);
    EXPECT_EQ(candidates->front(), "D-1D-2D-3D-0");
    // The last key turns fastest: index 1 is 27*0 + 9*0 + 3*0 + 1, so only the fourth key has
    // moved on from its digit to its colour.
    EXPECT_EQ((*candidates)[1], "D-1D-2D-3C-Yellow");
    EXPECT_EQ(candidates->back(), "S-StarS-+S-HeartS-Square");
    // Every reading stands at 27*k1 + 9*k2 + 3*k3 + k4.
    const auto keys = fourKeys();
    // Each k picks the part of one key: 0 the digit, 1 the colour, 2 the shape.
    for (int k1 = 0; k1 < 3; ++k1)
        for (int k2 = 0; k2 < 3; ++k2)
            for (int k3 = 0; k3 < 3; ++k3)
                for (int k4 = 0; k4 < 3; ++k4)
                    EXPECT_EQ((*candidates)[27 * k1 + 9 * k2 + 3 * k3 + k4],
                              TripinPassword::buttonValueOnPart(k1, keys[0]) + TripinPassword::buttonValueOnPart(k2, keys[1]) +
                                  TripinPassword::buttonValueOnPart(k3, keys[2]) + TripinPassword::buttonValueOnPart(k4, keys[3]));
    // Index 27 + 18 + 0 + 1 = 46: colour, shape, digit, colour. The loop takes its expected values
    // from buttonValueOnPart, so this spelled-out reading also pins which number means which part.
    EXPECT_EQ((*candidates)[27 * 1 + 9 * 2 + 3 * 0 + 1], "C-RedS-+D-3C-Yellow");
}

TEST(TripinPasswordTest, TheSameKeyFourTimesStillGivesEightyOneDistinctReadings) {
    const TripinButtonComponent key{"D-5", "C-Green", "S-Flag"};
    const auto candidates = TripinPassword::allTripinPasswordsToCheckWithTripinButtons({key, key, key, key});
    ASSERT_TRUE(candidates);
    // The set drops repeats, so 81 entries are 81 different texts. The three parts of the key
    // differ, and the place counts: a digit followed by three colours is not the same reading as a
    // colour, the digit and two colours.
    EXPECT_EQ(std::set<std::string>(candidates->begin(), candidates->end()).size(), 81u);
}

TEST(TripinPasswordTest, FewerOrMoreThanFourKeysGiveNoListAtAll) {
    auto keys = fourKeys();
    for (std::size_t n : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(n);
        // The braces build a list of the first n keys; n = 0 gives an empty one. The answer is an
        // empty optional, not a list without entries.
        EXPECT_FALSE(TripinPassword::allTripinPasswordsToCheckWithTripinButtons({keys.begin(), keys.begin() + n}));
    }
    // The fifth key repeats the first, so nothing but the count is new.
    keys.push_back(keys.front());
    EXPECT_FALSE(TripinPassword::allTripinPasswordsToCheckWithTripinButtons(keys));
}

TEST(TripinPasswordTest, TheHandOverOfCollectedCodesSplitsBackIntoTheEightyOneReadings) {
    const auto candidates = *TripinPassword::allTripinPasswordsToCheckWithTripinButtons(fourKeys());
    const std::string joined = TripinPassword::joinedCandidates(candidates);
    // 81 readings need 80 separators. A comma inside a part would add to the count and break the
    // split below.
    EXPECT_EQ(std::count(joined.begin(), joined.end(), ','), 80);
    // As a backup restore reads it: split at "," and try each piece.
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t comma; (comma = joined.find(',', start)) != std::string::npos; start = comma + 1)
        pieces.push_back(joined.substr(start, comma - start));
    pieces.push_back(joined.substr(start));
    EXPECT_EQ(pieces, candidates);
}

TEST(TripinPasswordTest, RemovingTheLastPartLeavesTheOthers) {
    struct Case {
        const char* password;
        const char* expected;
    };
    // A part may occur twice, and then just the last one goes: C-RedC-Red keeps its first C-Red.
    // An empty password stays empty.
    for (const Case& c : {Case{"C-Red", ""}, Case{"C-RedC-Red", "C-Red"}, Case{"D-1S-+", "D-1"},
                          Case{"S-+C-WhiteD-0S-Triangle", "S-+C-WhiteD-0"}, Case{"", ""}}) {
        SCOPED_TRACE(c.password);
        EXPECT_EQ(TripinPassword::removeLastTripinStringComponentOnPassword(c.password), c.expected);
    }
}

TEST(TripinPasswordTest, AKeyTellsItsDigitColourAndShape) {
    struct Case {
        TripinButtonComponent cell;
        long digit;
        bool hasColor;
        bool hasShape;
    };
    // A digit value of 0 is ambiguous: the D-0 key, the Touch ID key and the empty cell all give
    // it. The last row has texts for colour and shape that match no known one, so both come back
    // empty although the digit is read.
    const std::vector<Case> cases = {
        {{"D-7", "C-White", "S-Clover"}, 7, true, true},
        {{"D-0", "C-Yellow", "S-YnY"}, 0, true, true},
        {{TripinButtonComponent::kTouchIDDigit, std::nullopt, std::nullopt}, 0, false, false},
        {{"", std::nullopt, std::nullopt}, 0, false, false},
        {{"D-3", "C-Magenta", "S-Moon"}, 3, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell.description());
        EXPECT_EQ(c.cell.digitValue(), c.digit);
        EXPECT_EQ(c.cell.colorValue().has_value(), c.hasColor);
        EXPECT_EQ(c.cell.shapeImage() != nullptr, c.hasShape);
    }
    const auto white = TripinButtonComponent{"D-1", "C-White", "S-+"}.colorValue();
    ASSERT_TRUE(white);
    EXPECT_EQ(*white, platform::UIColor::colorWithRed(1, 1, 1, 1));
    const auto brown = TripinButtonComponent{"D-1", "C-Brown", "S-+"}.colorValue();
    // The divisor is a double on purpose: 147 / 255 in whole numbers would be 0.
    EXPECT_EQ(*brown, platform::UIColor::colorWithRed(147 / 255.0, 49 / 255.0, 0, 1));
    // The description runs colour, digit, shape, while the constructor takes digit, colour, shape.
    EXPECT_EQ((TripinButtonComponent{"D-1", "C-Red", "S-Star"}.description()), "C-Red\nD-1\nS-Star");
}

// A key of the earlier classes: property 0 colour, 1 shape, 2 digit.
class PropertyKey : public TriPinPropertyKey {
public:
    PropertyKey(std::string color, std::string shape, std::string digit)
        : values_{std::move(color), std::move(shape), std::move(digit)} {}
    // Numbers outside 0 to 2 answer with nothing, which keeps the index inside the three values.
    std::optional<std::string> valueForProperty(long property) const override {
        if (property < 0 || property > 2) return std::nullopt;
        return values_[static_cast<std::size_t>(property)];
    }

private:
    std::string values_[3];
};

TEST(TripinPasswordTest, TheGenericReadingStartsWithColoursAndFindsTheFirstReadingAnyCheckPasses) {
    TriPinUtils::Keys keys;
    // The keys differ in their digit alone, so the all-colour reading is one text four times over
    // and the all-digit reading tells the keys apart.
    for (const char* digit : {"D-1", "D-2", "D-3", "D-4"})
        keys.push_back(std::make_shared<PropertyKey>("C-Red", "S-Star", digit));
    const auto readings = TriPinUtils::allTripinPasswordsToCheckWithTripinArray(keys);
    ASSERT_EQ(readings.size(), 81u);
    EXPECT_EQ(readings.front(), "C-RedC-RedC-RedC-Red");
    EXPECT_EQ(readings.back(), "D-1D-2D-3D-4");

    std::vector<std::string> tried;
    // Refuses every reading but notes it, which shows afterwards how many were offered.
    const TriPinUtils::Check never = [&](const std::string& r) { tried.push_back(r); return false; };
    const TriPinUtils::Check digits = [](const std::string& r) { return r == "D-1D-2D-3D-4"; };
    // The accepted reading is the last of the 81, so the first check has to refuse all of them
    // before the second one can succeed.
    EXPECT_EQ(TriPinUtils::goodTripinPasswordFromPasswordsArray(readings, {never, digits}), "D-1D-2D-3D-4");
    EXPECT_EQ(tried.size(), 81u) << "every reading went through the first check too";
    EXPECT_EQ(TriPinUtils::goodTripinPasswordFromPasswords("a,b,D-1D-2D-3D-4", {digits}), "D-1D-2D-3D-4");
    // An empty text is the answer for "none passed", whether there was nothing to try or every
    // check refused.
    EXPECT_EQ(TriPinUtils::goodTripinPasswordFromPasswords("", {digits}), "");
    EXPECT_EQ(TriPinUtils::goodTripinPasswordFromPasswordsArray(readings, {never}), "");
    // Two keys give an empty list here, where the button version gives an empty optional.
    EXPECT_TRUE(TriPinUtils::allTripinPasswordsToCheckWithTripinArray({keys.begin(), keys.begin() + 2}).empty());
}

}  // namespace
}  // namespace kestrin::test
