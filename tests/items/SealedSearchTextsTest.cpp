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

}  // namespace
}  // namespace kestrin::test
