#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "items/SealedSearchTexts.h"

namespace kestrin::test {
namespace {

// One kept text as read back: its bytes, times and device ("-" for none).
struct Read {
    std::string sealed;
    size_t times;
    std::string device;
    bool operator==(const Read&) const = default;
};

std::vector<Read> readAt(const SealedSearchTexts& texts, size_t place) {
    std::vector<Read> read;
    texts.forEachText(place, [&](const SealedSearchTexts::Text& text) {
        read.push_back({std::string(text.sealed.begin(), text.sealed.end()), text.times,
                        text.device ? std::string(*text.device) : "-"});
    });
    return read;
}

std::span<const uint8_t> bytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(SealedSearchTexts, KeepsEachItemsTextsWhateverTheOrderOfArrival) {
    SealedSearchTexts texts;
    // Titles first, then field rows in storage order, interleaved; the
    // caller's bytes are copied.
    {
        std::string title = "title-5";
        texts.addText(5, bytes(title), 1, "device-A");
        title = "overwritten";
    }
    texts.addText(1, bytes("title-1"), 1, std::nullopt);
    texts.addText(5, bytes("password-5"), 2, "device-B");
    texts.addText(1, bytes("note-1"), 1, "device-A");
    texts.addText(5, bytes("url-5"), 1, "device-A");
    for (size_t place : {1, 3, 5}) texts.addItem(place);  // 3: read, no text held a word
    texts.seal();

    EXPECT_EQ(readAt(texts, 5), (std::vector<Read>{{"title-5", 1, "device-A"}, {"password-5", 2, "device-B"},
                                                   {"url-5", 1, "device-A"}}));
    EXPECT_EQ(readAt(texts, 1), (std::vector<Read>{{"title-1", 1, "-"}, {"note-1", 1, "device-A"}}));
    struct Case {
        size_t place;
        bool has;
    };
    for (const Case c : std::vector<Case>{{0, false}, {1, true}, {2, false}, {3, true}, {5, true}, {99, false}}) {
        EXPECT_EQ(texts.has(c.place), c.has) << c.place;
        if (c.place != 1 && c.place != 5) {
            EXPECT_TRUE(readAt(texts, c.place).empty()) << c.place;
        }
    }
    // An item with texts but never read wholly is not answered for.
    SealedSearchTexts partial;
    partial.addText(2, bytes("title-2"), 1, std::nullopt);
    partial.seal();
    EXPECT_FALSE(partial.has(2));
    EXPECT_TRUE(readAt(partial, 2).empty());
}

// Texts of every size, kept in blocks as they come: those that fill a block
// to its end, those that do not fit in what is left of one, and those longer
// than a block, each read back whole, in its order.
TEST(SealedSearchTexts, KeepsTextsOfAnySizeWholeAcrossBlocks) {
    constexpr size_t kMiB = 1 << 20;
    struct Case {
        size_t place;
        size_t length;
    };
    const std::vector<Case> cases = {
        {0, 7},           {0, 300 * 1024},     {1, 300 * 1024}, {1, 300 * 1024},  // the fourth does not fit
        {2, 300 * 1024},  {2, kMiB - 300 * 1024}, {3, 1},        // the block filled to its end, then one byte
        {3, 5 * kMiB / 2}, {4, 3},                               // a text longer than a block, then a short one
        {4, kMiB},        {5, 11},
    };
    SealedSearchTexts texts;
    std::vector<std::vector<Read>> expected(6);
    for (size_t i = 0; i < cases.size(); ++i) {
        std::string sealed(cases[i].length, '\0');
        for (size_t b = 0; b < sealed.size(); ++b) sealed[b] = static_cast<char>('a' + (b * 7 + i) % 26);
        texts.addText(cases[i].place, bytes(sealed), i + 1, std::nullopt);
        expected[cases[i].place].push_back({sealed, i + 1, "-"});
    }
    for (size_t place = 0; place < expected.size(); ++place) texts.addItem(place);
    texts.seal();
    for (size_t place = 0; place < expected.size(); ++place) {
        ASSERT_TRUE(texts.has(place)) << place;
        EXPECT_TRUE(readAt(texts, place) == expected[place]) << place;
    }
}

// Each text read back as it came, whatever its header: a text short enough,
// counted once and opened with the first device kept, is told in one byte;
// a longer one, one counted more than once, one with another device or none
// are told in full.
TEST(SealedSearchTexts, KeepsTheLengthTimesAndDeviceOfEveryText) {
    struct Case {
        size_t length;
        size_t times;
        std::string device;  // "-" for none
    };
    const std::vector<Case> cases = {
        {0, 1, "device-A"},   {1, 1, "device-A"},  {127, 1, "device-A"}, {128, 1, "device-A"},
        {127, 2, "device-A"}, {127, 1, "device-B"}, {127, 1, "-"},       {300, 70000, "device-B"},
    };
    SealedSearchTexts texts;
    std::vector<Read> expected;
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string sealed(cases[i].length, static_cast<char>('a' + i));
        const auto device = cases[i].device == "-" ? std::nullopt : std::optional<std::string_view>(cases[i].device);
        texts.addText(0, bytes(sealed), cases[i].times, device);
        expected.push_back({sealed, cases[i].times, cases[i].device});
    }
    texts.addItem(0);
    texts.seal();
    EXPECT_TRUE(readAt(texts, 0) == expected);
}

}  // namespace
}  // namespace kestrin::test
