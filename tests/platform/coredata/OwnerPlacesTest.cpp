/*
 * Checks a lookup from 64-bit keys to the places where they stand by comparing each answer with a
 * plain scan of the same key list. Each case adds its keys in ascending place order, seals the
 * lookup and only then queries it, both by key and through the index of a key. The places of one
 * key must come back ascending, and the keys themselves in order of first appearance.
 */
#include "platform/coredata/OwnerPlaces.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kestrin::test {
namespace {

using platform::OwnerPlaces;

std::vector<uint32_t> toVector(std::span<const uint32_t> places) { return {places.begin(), places.end()}; }

// Keys at places in order, as a list of objects gives them: a run of primary
// keys (found by index) and keys far apart (found by search), with keys that
// stand at several places and keys never added.
TEST(OwnerPlacesTest, AnswersThePlacesOfEachKey) {
    struct Case {
        std::string name;
        // In {7, 5, 6, 5, 9, 7}, key 7 has places 0 and 5, key 5 has 1 and 3, and keys() must
        // answer 7, 5, 6, 9.
        std::vector<int64_t> keyAtPlace;  // the key of each place, in place order
        std::vector<int64_t> absent;
    };
    // Absent keys sit next to present ones or in gaps between them, such as 8 between 7 and 9. In
    // the whole-range case, the distance from INT64_MIN to INT64_MAX does not fit in int64_t.
    const std::vector<Case> cases = {
        {"a run of keys", {7, 5, 6, 5, 9, 7}, {4, 8, 10, -1}},
        {"keys far apart", {1'000'000'000'000, 3, 3, -5, 1'000'000'000'000}, {0, 4, -4, 999'999'999'999}},
        {"a run of keys, each at one place", {12, 10, 11, 15}, {9, 13, 14, 16}},
        {"keys far apart, each at one place", {1'000'000'000'000, -5, 3}, {0, 4, -4, 999'999'999'999}},
        {"one key", {42}, {41, 43}},
        {"the whole range", {INT64_MAX, INT64_MIN, 0}, {1, -1, INT64_MAX - 1}},
        {"none", {}, {0, 1}},
    };
    for (const auto& c : cases) {
        OwnerPlaces owners;
        for (size_t place = 0; place < c.keyAtPlace.size(); ++place) owners.add(c.keyAtPlace[place], place);
        owners.seal();
        std::vector<int64_t> firstSeen;
        std::vector<uint32_t> all;
        for (size_t place = 0; place < c.keyAtPlace.size(); ++place) {
            const int64_t key = c.keyAtPlace[place];
            if (std::find(firstSeen.begin(), firstSeen.end(), key) == firstSeen.end()) firstSeen.push_back(key);
            std::vector<uint32_t> expected;
            for (size_t other = 0; other < c.keyAtPlace.size(); ++other)
                if (c.keyAtPlace[other] == key) expected.push_back(static_cast<uint32_t>(other));
            EXPECT_EQ(toVector(owners.placesOf(key)), expected) << c.name << ", key " << key;
            ASSERT_NE(owners.indexOf(key), OwnerPlaces::kNone) << c.name;
            EXPECT_EQ(toVector(owners.placesAt(owners.indexOf(key))), expected) << c.name;
        }
        EXPECT_EQ(owners.keys(), firstSeen) << c.name;
        for (int64_t key : c.absent) {
            EXPECT_EQ(owners.indexOf(key), OwnerPlaces::kNone) << c.name << ", key " << key;
            EXPECT_TRUE(owners.placesOf(key).empty()) << c.name << ", key " << key;
        }
        // Sorting a copy leaves the order of allPlaces() open: the check is that each place
        // appears exactly once.
        std::vector<uint32_t> places(owners.allPlaces().begin(), owners.allPlaces().end());
        std::sort(places.begin(), places.end());
        for (size_t place = 0; place < c.keyAtPlace.size(); ++place) all.push_back(static_cast<uint32_t>(place));
        EXPECT_EQ(places, all) << c.name;
    }
}

}  // namespace
}  // namespace kestrin::test
