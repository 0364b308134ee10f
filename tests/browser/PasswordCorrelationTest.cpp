/*
 * Checks the edit distance between two passwords, then the search that applies it to the items of
 * a store. The search yields a score for each item that has a password and is not excluded, and
 * the count takes those below a threshold.
 */
#include "browser/PasswordCorrelation.h"

#include <gtest/gtest.h>

#include "tests/items/ItemsFixture.h"

namespace kestrin::test {
namespace {

TEST(PasswordCorrelationDistanceTest, IsTheRestrictedTranspositionDistanceOfTrimmedLowerCaseText) {
    struct Case {
        const char* a;
        const char* b;
        float distance;
    };
    // Text is trimmed and lower-cased first, so three spaces count as empty. The distance goes by
    // characters, not bytes: "ä" takes two bytes in UTF-8, yet replacing it with "a" costs 1.
    const Case cases[] = {
        {"secret", "secret", 0},
        {"Secret", "sECRET", 0},
        {"  secret\n", "secret", 0},
        {"secret", "secrte", 1},   // adjacent transposition
        {"secret", "secrets", 1},  // insertion
        {"secret", "secet", 1},    // deletion
        {"secret", "secrat", 1},   // substitution
        {"ca", "abc", 3},          // an insertion between transposed letters: no substring edited twice
        {"", "secret", 6},         // an empty side is as far as the other is long
        {"   ", "abc", 3},
        {"", "", 0},
        {"pässwort", "passwort", 1},
        {"12345", "abcde", 5},
        {"abcd", "abce", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PasswordCorrelation::compareString(c.a, c.b), c.distance) << c.a << " / " << c.b;
        // The distance must not depend on which password comes first.
        EXPECT_EQ(PasswordCorrelation::compareString(c.b, c.a), c.distance) << "symmetric: " << c.a << " / " << c.b;
    }
    EXPECT_EQ(PasswordCorrelation::smallestOf(3, 1, 2), 1);
    EXPECT_EQ(PasswordCorrelation::smallestOf(-1, 4), -1);
}

class PasswordCorrelationTest : public ItemsTest {};

TEST_F(PasswordCorrelationTest, ScoresTheStoresOtherItemsAndCountsThoseStrictlyBelowTheThreshold) {
    struct Stored {
        const char* password;
        std::shared_ptr<ItemInterationController> item;
    };
    // Distances from "secret1" are 0, 0, 1, 5 and 2, and the last item has no password. "abcdefg"
    // shares the c and the e in place, so five of its seven letters differ.
    Stored stored[] = {{"Secret1", nullptr}, {"secret1 ", nullptr}, {"secert1", nullptr},
                       {"abcdefg", nullptr}, {"secre", nullptr},   {"", nullptr}};
    for (auto& s : stored) {
        s.item = newItem();
        ASSERT_TRUE(s.item);
        auto field = s.item->getFieldInteractionControllerForFieldName("Password");
        ASSERT_TRUE(field);
        field->setValue(std::string(s.password));
        ASSERT_TRUE(s.item->commitChangesWithChangeNotification(false));
    }
    // Excludes an item at distance 0, which would raise each count below by one if it slipped
    // through.
    const std::vector<std::string> excluded{*stored[0].item->itemID()};
    const auto scored = PasswordCorrelation::itemScoredInfosInContext(*local(), "secret1", excluded);
    std::map<std::string, float> byPassword;
    for (const auto& entry : scored) byPassword[entry.password] = entry.score;
    // The excluded item and the one without a password are never scored; 5 is not below 5.
    EXPECT_EQ(byPassword, (std::map<std::string, float>{{"secret1 ", 0}, {"secert1", 1}, {"abcdefg", 5}, {"secre", 2}}));
    EXPECT_EQ(PasswordCorrelation::countBelow(scored, PasswordCorrelation::defaultMinScore()), 3u);
    // The threshold itself is not counted: below 2.0 are the scores 0 and 1, and below 1.0 just
    // the 0.
    EXPECT_EQ(PasswordCorrelation::numberOfCompromisedPasswordInContext(*local(), "secret1", excluded, 2.0), 2u);
    EXPECT_EQ(PasswordCorrelation::numberOfCompromisedPasswordInContext(*local(), "secret1", excluded, 1.0), 1u);
}

}  // namespace
}  // namespace kestrin::test
