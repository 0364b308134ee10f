/*
 * Checks random numbers and random strings by drawing many times and looking at the set of values
 * that came out. Bounds are asserted on each draw, while the size of the set shows that the
 * possible values were reached. Where chance would not do, the tests feed fixed draws to the
 * conversion functions or use ranges and alphabets with a single possible answer.
 */
#include "ZMExtensions/ZMRandom.h"

#include <cstdint>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "ZMExtensions/RandomString.h"

namespace {

using zm::ZMRandom;

// The largest range tried with this count has seven values, so missing one of them in 4000 even
// draws is practically impossible.
constexpr int kDraws = 4000;

TEST(ZMRandomTest, IntegerRangesStayInsideAndReachBothEnds) {
    struct Case {
        int64_t lower;
        int64_t upper;
    } cases[] = {{5, 5}, {0, 1}, {-3, 3}, {10, 13}, {-1000000, -999998}};
    for (const auto& c : cases) {
        std::set<int64_t> seen;
        for (int i = 0; i < kDraws; ++i) {
            const auto v = ZMRandom::within(c.lower, c.upper);
            ASSERT_GE(v, c.lower);
            ASSERT_LE(v, c.upper);
            seen.insert(v);
        }
        // All values seen lie inside the range, so a full count means none was missed: -3 to 3
        // gives 3 + 3 + 1 = 7.
        EXPECT_EQ(seen.size(), static_cast<size_t>(c.upper - c.lower + 1)) << c.lower << "..." << c.upper;
    }
    EXPECT_EQ(ZMRandom::within(5, 5), 5);
    EXPECT_EQ(ZMRandom::within<short>(-2, -2), -2);
}

TEST(ZMRandomTest, IntegerRangesOutsideTheLimitsAnswerTheLowerBound) {
    EXPECT_EQ(ZMRandom::within<int64_t>(9, 3), 9);
    EXPECT_EQ(ZMRandom::within<int64_t>(0, int64_t{1} << 40), 0);
    // The distance between these bounds does not fit in int64_t, so the width cannot be worked out
    // by plain signed subtraction.
    EXPECT_EQ(ZMRandom::within<int64_t>(INT64_MIN, INT64_MAX), INT64_MIN);
    // The widest range the draw covers: 2^32 values.
    const auto v = ZMRandom::within<int64_t>(0, UINT32_MAX);
    EXPECT_GE(v, 0);
    EXPECT_LE(v, int64_t{UINT32_MAX});
}

TEST(ZMRandomTest, FloatingRangesStayInside) {
    for (int i = 0; i < kDraws; ++i) {
        const double d = ZMRandom::within(0.2, 0.5);
        ASSERT_GE(d, 0.2);
        ASSERT_LE(d, 0.5);
        const float f = ZMRandom::within(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_EQ(ZMRandom::within(2.5, 2.5), 2.5);
}

// The divisor is 2^32 - 1, not 2^32, so the largest draw gives exactly 1. In single precision the
// divisor itself rounds to 2^32, which is why 2147483648 gives exactly 0.5f.
TEST(ZMRandomTest, UnitValuesIncludeOne) {
    struct Case {
        uint32_t draw;
        double asDouble;
        float asFloat;
    } cases[] = {
        {0, 0.0, 0.0f},
        {UINT32_MAX, 1.0, 1.0f},
        // Rounded to single precision, draws this close to 2^32 become 2^32.
        {UINT32_MAX - 100, (UINT32_MAX - 100) / 4294967295.0, 1.0f},
        {2147483648u, 2147483648.0 / 4294967295.0, 0.5f},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(ZMRandom::doubleFromRandom(c.draw), c.asDouble) << c.draw;
        EXPECT_EQ(ZMRandom::floatFromRandom(c.draw), c.asFloat) << c.draw;
    }
}

TEST(ZMRandomTest, GenerateGivesBothOutcomes) {
    std::set<int> integers;
    std::set<bool> booleans;
    // With two equally likely outcomes, 200 draws leave no practical chance of seeing only one.
    for (int i = 0; i < 200; ++i) {
        integers.insert(ZMRandom::generate<int>());
        booleans.insert(ZMRandom::generate<bool>());
        const double d = ZMRandom::generate<double>();
        ASSERT_GE(d, 0.0);
        ASSERT_LE(d, 1.0);
        const float f = ZMRandom::generate<float>();
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_EQ(integers, (std::set<int>{0, 1}));
    EXPECT_EQ(booleans, (std::set<bool>{false, true}));
}

TEST(RandomStringTest, DrawsFromTheAlphabetAtTheAskedLength) {
    struct Case {
        std::string (*make)(long);
        const char* alphabet;
    } cases[] = {
        {zm::randomHexStringWithLength, zm::kHexAlphabet},
        {zm::randomAlphaNumericStringWithLength, zm::kAlphaNumericAlphabet},
        {zm::randomDigitStringWithLength, zm::kDigitAlphabet},
    };
    for (const auto& c : cases) {
        const std::string alphabet = c.alphabet;
        EXPECT_EQ(c.make(0), "");
        EXPECT_EQ(c.make(-4), "");
        std::set<char> seen;
        // 200 strings of 6 give 1200 characters per alphabet, enough for each character to turn
        // up. Equal sizes at the end also mean that the alphabet repeats no character, since the
        // set counts a repeated one once.
        for (int i = 0; i < 200; ++i) {
            const auto s = c.make(6);
            ASSERT_EQ(s.size(), 6u);
            for (char ch : s) {
                ASSERT_NE(alphabet.find(ch), std::string::npos) << s;
                seen.insert(ch);
            }
        }
        EXPECT_EQ(seen.size(), alphabet.size()) << alphabet;
    }
}

TEST(RandomStringTest, GivenAlphabetsIncludingNonAscii) {
    // With nothing to draw from, the asked length is dropped and the result is empty.
    EXPECT_EQ(zm::randomString(5, ""), "");
    EXPECT_EQ(zm::randomString(3, "x"), "xxx");
    const std::string accents = "\xC3\xA9\xC3\xA8";  // two UTF-16 units
    const auto s = zm::randomString(4, accents);
    // The length counts characters, not bytes: 4 characters of 2 bytes each make 8. The loop steps
    // by 2 to check that no character was cut in half.
    EXPECT_EQ(s.size(), 8u);
    for (size_t i = 0; i < s.size(); i += 2) {
        const auto ch = s.substr(i, 2);
        EXPECT_TRUE(ch == "\xC3\xA9" || ch == "\xC3\xA8") << s;
    }
}

}  // namespace
