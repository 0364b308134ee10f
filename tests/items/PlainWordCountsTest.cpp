#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "items/PlainWordCounts.h"
#include "items/SearchQuery.h"

namespace kestrin::test {
namespace {

using Counts = std::vector<int64_t>;

Counts countsOf(const PlainWordCounts& counts, size_t place) {
    const auto span = counts.countsAt(place);
    return Counts(span.begin(), span.end());
}

TEST(PlainWordCounts, CountsEachItemsPlainWordsWhateverTheOrderOfArrival) {
    // Filter words take no count; a word given twice has a count of its own.
    PlainWordCounts counts(SearchQuery("elan kind:pdf zurich ELAN a"), 4);
    counts.markRead(0);
    counts.markRead(2);
    // Rows come in storage order, the items' texts interleaved; each answers
    // whether it held a plain word.
    EXPECT_TRUE(counts.addText(2, "Zürich"));
    EXPECT_TRUE(counts.addText(0, "Élan"));
    EXPECT_FALSE(counts.addText(2, ""));  // matches nothing
    EXPECT_TRUE(counts.addText(0, "ÉLAN vital, élan", 2));
    EXPECT_TRUE(counts.addText(2, std::string(5000, 'A')));
    EXPECT_FALSE(counts.addText(9, "out of range"));
    EXPECT_FALSE(counts.addText(3, "pdf only"));  // a filter word is not counted
    EXPECT_FALSE(counts.addText(3, "elan", 0));   // shown by no field

    EXPECT_TRUE(counts.isRead(0));
    EXPECT_FALSE(counts.isRead(1));
    EXPECT_TRUE(counts.isRead(2));
    EXPECT_FALSE(counts.isRead(3));
    EXPECT_FALSE(counts.isRead(9));
    // elan, zurich, elan, a: "élan" once, then twice in a text counted twice;
    // "a" in each of them, and 5000 times in the long text.
    EXPECT_EQ(countsOf(counts, 0), (Counts{5, 0, 5, 7}));
    EXPECT_EQ(countsOf(counts, 1), (Counts{0, 0, 0, 0}));
    EXPECT_EQ(countsOf(counts, 2), (Counts{0, 1, 0, 5000}));
    EXPECT_EQ(countsOf(counts, 3), (Counts{0, 0, 0, 0}));
    EXPECT_TRUE(countsOf(counts, 42).empty());

    PlainWordCounts none(SearchQuery("word"), 0);
    EXPECT_FALSE(none.isRead(0));
    EXPECT_TRUE(countsOf(none, 0).empty());

    // Filters only: nothing to count, every place has an empty count list.
    PlainWordCounts filters(SearchQuery("kind:pdf favorite:yes"), 2);
    filters.markRead(1);
    filters.addText(1, "pdf yes");
    EXPECT_TRUE(filters.isRead(1));
    EXPECT_TRUE(countsOf(filters, 1).empty());
}

TEST(PlainWordCounts, CountsManyTextsAndLongOnesWhateverTheirNumber) {
    // Many texts arriving in reverse order of place, and one long text.
    constexpr size_t kPlaces = 3000;
    PlainWordCounts counts(SearchQuery("note 1-7 z"), kPlaces);
    for (size_t place = 0; place < kPlaces; ++place) counts.markRead(place);
    for (size_t round = 0; round < 3; ++round)
        for (size_t place = kPlaces; place-- > 0;)
            counts.addText(place, "Note É " + std::to_string(round) + "-" + std::to_string(place));
    counts.addText(7, std::string(100000, 'Z'));
    for (size_t place = 0; place < kPlaces; ++place) {
        // "1-7" is found in round 1 of place 7 and of places 70..79, 700..799 (as "1-7...").
        const std::string second = "1-" + std::to_string(place);
        const int64_t ones = second.rfind("1-7", 0) == 0 ? 1 : 0;
        ASSERT_EQ(countsOf(counts, place), (Counts{3, ones, place == 7 ? 100000 : 0})) << place;
    }
}

}  // namespace
}  // namespace kestrin::test
