#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "items/SearchTexts.h"

namespace kestrin::test {
namespace {

using Texts = std::vector<std::string_view>;

Texts textsOf(const SearchTexts& texts, size_t place) {
    const auto span = texts.textsAt(place);
    return Texts(span.begin(), span.end());
}

TEST(SearchTexts, KeepsEachItemsFoldedTextsInTheOrderAddedWhateverTheOrderOfArrival) {
    SearchTexts texts(4);
    texts.markRead(0);
    texts.markRead(2);
    // Rows come in storage order, the items' texts interleaved.
    texts.addFolded(2, "Zürich");
    texts.addFolded(0, "Élan");
    texts.addFolded(2, "");  // matches nothing: not kept
    texts.addFolded(0, "ÉLAN vital", 2);
    texts.addFolded(2, std::string(5000, 'A'));  // the arena grows with views made only at the end
    texts.addFolded(9, "out of range");
    texts.finish();

    EXPECT_TRUE(texts.isRead(0));
    EXPECT_FALSE(texts.isRead(1));
    EXPECT_TRUE(texts.isRead(2));
    EXPECT_FALSE(texts.isRead(3));
    EXPECT_FALSE(texts.isRead(9));
    EXPECT_EQ(textsOf(texts, 0), (Texts{"elan", "elan vital", "elan vital"}));
    EXPECT_TRUE(textsOf(texts, 1).empty());
    EXPECT_EQ(textsOf(texts, 2), (Texts{"zurich", std::string(5000, 'a')}));
    EXPECT_TRUE(textsOf(texts, 3).empty());
    EXPECT_TRUE(textsOf(texts, 42).empty());

    SearchTexts none;
    none.finish();
    EXPECT_FALSE(none.isRead(0));
    EXPECT_TRUE(textsOf(none, 0).empty());
}

TEST(SearchTexts, KeepsManyTextsAndLongOnesWhateverTheirNumber) {
    // More texts than one block holds, arriving in reverse order of place,
    // and one text longer than a block.
    constexpr size_t kPlaces = 3000;
    SearchTexts texts(kPlaces);
    for (size_t place = 0; place < kPlaces; ++place) texts.markRead(place);
    for (size_t round = 0; round < 3; ++round)
        for (size_t place = kPlaces; place-- > 0;)
            texts.addFolded(place, "Note É " + std::to_string(round) + "-" + std::to_string(place));
    texts.addFolded(7, std::string(100000, 'Z'));
    texts.finish();
    for (size_t place = 0; place < kPlaces; ++place) {
        std::vector<std::string> expected;
        for (size_t round = 0; round < 3; ++round)
            expected.push_back("note e " + std::to_string(round) + "-" + std::to_string(place));
        if (place == 7) expected.emplace_back(100000, 'z');
        const auto span = texts.textsAt(place);
        ASSERT_EQ(std::vector<std::string>(span.begin(), span.end()), expected) << place;
    }
}

}  // namespace
}  // namespace kestrin::test
