/*
 * Checks the deal of the twelve-cell keypad, where digits keep their places while colours and
 * shapes are drawn without repeats. Randomness comes in as a function, so the tests can feed it a
 * seeded sequence or a constant and know what to expect.
 */
#include "ui/auth/tripin/TripinKeypad.h"

#include <set>

#include <gtest/gtest.h>

#include "ui/auth/tripin/TriPinParts.h"

namespace kestrin::test {
namespace {

// A repeatable source: a simple linear congruential sequence.
TripinKeypad::RandomSource sequence(uint32_t seed) {
    // The state is the lambda's own copy, so each call of sequence() starts afresh and one seed
    // always gives the same numbers. The upper half is returned because the low bits of such a
    // sequence repeat quickly and the draw uses a modulo.
    return [state = seed]() mutable {
        state = state * 1664525u + 1013904223u;
        return state >> 16;
    };
}

TEST(TripinKeypadTest, EveryDealKeepsTheDigitsInPlaceAndUsesEachColourAndShapeOnce) {
    std::set<std::string> firstColors;
    for (uint32_t seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE(seed);
        for (bool touchID : {false, true}) {
            const auto cells = TripinKeypad::randomKeypad(touchID, sequence(seed));
            ASSERT_EQ(cells.size(), TripinKeypad::kCellCount);
            std::set<std::string> colors, shapes;
            // Cells 0 to 8 hold the first nine digits and cell 10 holds "D-0". Cells 9 and 11 are
            // no keys, and only cell 9 changes with Touch ID.
            for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(cells[i].digit, TriPinParts::kDigits[i]);
            EXPECT_EQ(cells[10].digit, "D-0");
            EXPECT_EQ(cells[9].digit, touchID ? "TouchID" : "");
            EXPECT_FALSE(cells[9].isKey());
            EXPECT_EQ(cells[11].digit, "");
            EXPECT_FALSE(cells[11].color);
            for (const auto& cell : cells) {
                // Cells that are no keys may have no colour or shape, so they are skipped before
                // the values are read.
                if (!cell.isKey()) continue;
                colors.insert(*cell.color);
                shapes.insert(*cell.shape);
            }
            EXPECT_EQ(colors.size(), 10u);
            EXPECT_EQ(shapes.size(), 10u);
            firstColors.insert(*cells[0].color);
        }
    }
    EXPECT_GT(firstColors.size(), 3u) << "the deal varies with the random source";
}

TEST(TripinKeypadTest, TheDrawIsTheRandomNumberModuloTheRoomLeft) {
    // Always 0: the pools are dealt in their own order.
    const auto cells = TripinKeypad::randomKeypad(false, [] { return 0u; });
    EXPECT_EQ(*cells[0].color, "C-White");
    EXPECT_EQ(*cells[0].shape, "S-+");
    // The last key takes the last colour, as cell 9 draws nothing.
    EXPECT_EQ(*cells[10].color, "C-Yellow");
    // 23 is 3 times 7 plus 2, hence 2. A limit of 0 must give 0 instead of dividing by zero.
    EXPECT_EQ(TripinKeypad::generateRandonIntegerLessThan(7, [] { return 23u; }), 2u);
    EXPECT_EQ(TripinKeypad::generateRandonIntegerLessThan(0, [] { return 23u; }), 0u);
    const auto source = TripinKeypad::systemRandomSource();
    // The system source cannot be predicted, so only the number of cells is checked.
    EXPECT_EQ(TripinKeypad::randomKeypad(true, source).size(), 12u);
}

}  // namespace
}  // namespace kestrin::test
