/*
 * Checks the byte messages that carry a PDF and its page requests one way and pixels or page sizes
 * the other. There are two pairs, one for drawing and one for measuring, and the tests build good
 * messages, decode them, then damage them one field at a time. Encoders answer a request over the
 * limits with an empty buffer; decoders answer anything inexact with an empty result. Replies are
 * decoded against the request they belong to, so a well-formed reply to another request is refused
 * as well.
 */
#include "media/PDFRenderMessages.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;
using M = PDFRenderMessages;

// Index and size vary by test; matrix and rectangle are fixed. The negative and fractional matrix
// entries make sure that signs and fractions survive the trip.
M::PageRequest page(std::int32_t index, std::uint32_t width, std::uint32_t height) {
    M::PageRequest request;
    request.index = index;
    request.width = width;
    request.height = height;
    request.matrix = {2, 0, 0, 2, -10, 5.5};
    request.rect = {0, 0, 100, 50};
    return request;
}

// The document holds a 0 and a 255 byte, so its length has to come from the message and not from a
// terminator.
M::Request twoPages() { return {{page(0, 3, 2), page(7, 1, 1)}, Bytes{'%', 'P', 'D', 'F', '-', 0, 255}}; }

// Builds a drawing reply by hand: a header for each page, followed by width * height * 4 pixel
// bytes only when the status is 0. Page i is filled with the byte i + 1, so pixels handed to the
// wrong page would show. Statuses must have at least as many entries as pages, since they are
// indexed unchecked.
Bytes reply(const std::vector<M::PageRequest>& pages, const std::vector<std::uint32_t>& statuses) {
    Bytes out;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const auto header = M::replyHeader(statuses[i], pages[i].width, pages[i].height);
        out.insert(out.end(), header.begin(), header.end());
        if (statuses[i] == 0) out.insert(out.end(), std::size_t(pages[i].width) * pages[i].height * 4, std::uint8_t(i + 1));
    }
    return out;
}

TEST(PDFRenderMessagesTest, ARequestComesBackAsSent) {
    const auto sent = twoPages();
    const auto bytes = M::encodeRequest(sent.pages, sent.document);
    // No padding or trailer: the header, two page records and the 7 document bytes account for the
    // full length.
    ASSERT_EQ(bytes.size(), M::kRequestHeaderSize + 2 * M::kPageRequestSize + sent.document.size());
    const auto received = M::decodeRequest(bytes);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->document, sent.document);
    ASSERT_EQ(received->pages.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(received->pages[i].index, sent.pages[i].index);
        EXPECT_EQ(received->pages[i].width, sent.pages[i].width);
        EXPECT_EQ(received->pages[i].height, sent.pages[i].height);
        EXPECT_EQ(received->pages[i].matrix, sent.pages[i].matrix);
        EXPECT_EQ(received->pages[i].rect, sent.pages[i].rect);
    }
}

TEST(PDFRenderMessagesTest, DamagedOrOversizedRequestsAreRefused) {
    const auto request = twoPages();
    const auto good = M::encodeRequest(request.pages, request.document);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
    };
    // Overwrites four bytes in place, lowest byte first, which is the order the messages use. In
    // the header, offset 4 is the version and 8 the page count; within a page record, width is at
    // 4, height at 8 and the matrix starts at 12.
    auto setU32 = [](Bytes& bytes, std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = std::uint8_t(value >> (8 * i));
    };
    const std::size_t firstPage = M::kRequestHeaderSize;
    const std::vector<Case> cases{
        {"empty", [](Bytes& b) { b.clear(); }},
        {"bad magic", [](Bytes& b) { b[0] = 'X'; }},
        {"other version", [&](Bytes& b) { setU32(b, 4, 2); }},
        {"no pages", [&](Bytes& b) { setU32(b, 8, 0); }},
        {"too many pages", [&](Bytes& b) { setU32(b, 8, std::uint32_t(M::kMaxPages + 1)); }},
        {"document length over the limit", [&](Bytes& b) { setU32(b, 16, 1); }},
        {"document shorter than told", [](Bytes& b) { b.pop_back(); }},
        {"bytes after the document", [](Bytes& b) { b.push_back(0); }},
        {"cut in a page", [&](Bytes& b) { b.resize(firstPage + 10); }},
        {"zero width", [&](Bytes& b) { setU32(b, firstPage + 4, 0); }},
        {"more pixels than allowed", [&](Bytes& b) {
             // 65536 * 65536 is 2^32, which wraps to 0 in 32-bit arithmetic. The pixel count
             // therefore has to be computed in a wider type, or this page would pass as tiny.
             setU32(b, firstPage + 4, 1u << 16);
             setU32(b, firstPage + 8, 1u << 16);
         }},
        {"matrix not a number", [&](Bytes& b) {
             std::uint64_t bits;
             // Copies the bit pattern of the double into an integer so that it can be written byte
             // by byte over the first matrix entry.
             std::memcpy(&bits, &nan, 8);
             for (int i = 0; i < 8; ++i) b[firstPage + 12 + i] = std::uint8_t(bits >> (8 * i));
         }},
    };
    for (const auto& c : cases) {
        // Each case damages its own copy of a message that decodes, so a refusal can be traced to
        // that single change.
        Bytes bytes = good;
        c.damage(bytes);
        EXPECT_FALSE(M::decodeRequest(bytes)) << c.name;
    }
}

TEST(PDFRenderMessagesTest, RequestsOverTheLimitsAreNotEncoded) {
    auto tooMany = twoPages();
    // The pages are 1x1, so only their number breaks a limit.
    tooMany.pages.assign(M::kMaxPages + 1, page(0, 1, 1));
    auto noPage = twoPages();
    noPage.pages.clear();
    auto tooLarge = twoPages();
    // 8192 * 4096 is 33,554,432 pixels, or 128 MiB at four bytes each.
    tooLarge.pages[0] = page(0, 8192, 4096);
    auto infinite = twoPages();
    // Placed in the rectangle of the second page, so checking just the matrix or just the first
    // page would miss it.
    infinite.pages[1].rect[2] = std::numeric_limits<double>::infinity();
    // An empty buffer is the encoder's sign of refusal; a caller has to test for it before
    // sending.
    for (const auto& request : {tooMany, noPage, tooLarge, infinite})
        EXPECT_TRUE(M::encodeRequest(request.pages, request.document).empty());
}

TEST(PDFRenderMessagesTest, RepliesAreTakenOnlyWhenTheyMatchTheRequest) {
    const auto pages = twoPages().pages;
    const auto good = reply(pages, {0, 3});
    // The upper bound assumes that every page succeeds: two headers plus (6 + 1) * 4 = 28 pixel
    // bytes. The reply above is 4 bytes shorter because its second page was refused and carries no
    // pixels.
    EXPECT_EQ(M::maxReplySize(pages), 2 * M::kReplyHeaderSize + (3 * 2 + 1) * 4);
    const auto decoded = M::decodeReply(good, pages);
    ASSERT_TRUE(decoded);
    EXPECT_EQ((*decoded)[0].status, 0u);
    EXPECT_EQ((*decoded)[0].pixels, Bytes(3 * 2 * 4, 1));
    EXPECT_EQ((*decoded)[1].status, 3u);
    EXPECT_TRUE((*decoded)[1].pixels.empty());

    auto otherSize = pages;
    // This reply is consistent in itself, with 4x2 in the header and 32 pixel bytes to match. It
    // is refused because the request asked for 3x2.
    otherSize[0].width = 4;
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const std::vector<Case> cases{
        {"nothing", {}},
        {"one page short", reply({pages[0]}, {0})},
        {"cut in the pixels", Bytes(good.begin(), good.end() - 40)},
        {"a byte after the end", [&] { auto b = good; b.push_back(0); return b; }()},
        {"a bitmap of another size", reply(otherSize, {0, 3})},
        {"bad magic", [&] { auto b = good; b[1] = 'X'; return b; }()},
        {"garbage", Bytes(200, 0x41)},
    };
    for (const auto& c : cases) EXPECT_FALSE(M::decodeReply(c.bytes, pages)) << c.name;
}

TEST(PDFRenderMessagesTest, AMeasureRequestComesBackAsSentAndOnlyWhole) {
    const Bytes document{'%', 'P', 'D', 'F', '-', 0, 255};
    // Indices are carried as they are, even a negative one, since the message layer does not know
    // how many pages the document has.
    const std::vector<std::int32_t> indices{0, 1, -3, 20};
    const auto good = M::encodeMeasureRequest(indices, document);
    ASSERT_EQ(good.size(), M::kMeasureHeaderSize + 4 * 4 + document.size());
    const auto received = M::decodeMeasureRequest(good);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->indices, indices);
    EXPECT_EQ(received->document, document);
    // A drawing request is no measure request, nor the other way round.
    EXPECT_FALSE(M::decodeRequest(good));
    const auto drawing = twoPages();
    EXPECT_FALSE(M::decodeMeasureRequest(M::encodeRequest(drawing.pages, drawing.document)));

    EXPECT_TRUE(M::encodeMeasureRequest({}, document).empty());
    EXPECT_TRUE(M::encodeMeasureRequest(std::vector<std::int32_t>(M::kMaxPages + 1, 0), document).empty());
    auto setU32 = [](Bytes& bytes, std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = std::uint8_t(value >> (8 * i));
    };
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
    };
    // In "more pages than sent" the count says 5 but four indices follow. The fifth would swallow
    // the first 4 of the document's 7 bytes, and the 3 left no longer match the stated length.
    const std::vector<Case> cases{
        {"empty", [](Bytes& b) { b.clear(); }},
        {"other version", [&](Bytes& b) { setU32(b, 4, 2); }},
        {"no pages", [&](Bytes& b) { setU32(b, 8, 0); }},
        {"too many pages", [&](Bytes& b) { setU32(b, 8, std::uint32_t(M::kMaxPages + 1)); }},
        {"more pages than sent", [&](Bytes& b) { setU32(b, 8, 5); }},
        {"document length over the limit", [&](Bytes& b) { setU32(b, 16, 1); }},
        {"document shorter than told", [](Bytes& b) { b.pop_back(); }},
        {"bytes after the document", [](Bytes& b) { b.push_back(0); }},
    };
    for (const auto& c : cases) {
        Bytes bytes = good;
        c.damage(bytes);
        EXPECT_FALSE(M::decodeMeasureRequest(bytes)) << c.name;
    }
}

TEST(PDFRenderMessagesTest, AMeasureReplyIsTakenOnlyWhenItMatchesTheRequest) {
    // The page count is the document's total and is independent of how many sizes were asked for:
    // here 40 pages with two sizes. An empty size is a valid answer.
    const M::MeasureReply sent{0, 40, {{200, 100}, {0, 0}}};
    const auto good = M::encodeMeasureReply(sent);
    EXPECT_EQ(good.size(), M::maxMeasureReplySize(2));
    const auto received = M::decodeMeasureReply(good, 2);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->status, 0u);
    EXPECT_EQ(received->pageCount, 40u);
    ASSERT_EQ(received->sizes.size(), 2u);
    EXPECT_EQ(received->sizes[0].width, 200);
    EXPECT_EQ(received->sizes[0].height, 100);
    // A refusal carries no sizes.
    const auto refused = M::decodeMeasureReply(M::encodeMeasureReply({2, 0, {}}), 2);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 2u);
    EXPECT_TRUE(refused->sizes.empty());

    struct Case {
        const char* name;
        Bytes bytes;
        std::size_t indexCount;
    };
    // The last member is the number of indices the asker sent, which a successful reply has to
    // match exactly. The page count 0x80000000 is 2147483648, one more than a 32-bit int can hold.
    const std::vector<Case> cases{
        {"nothing", {}, 2},
        {"a size short", M::encodeMeasureReply({0, 40, {{200, 100}}}), 2},
        {"a size too many", M::encodeMeasureReply({0, 40, {{1, 1}, {1, 1}, {1, 1}}}), 2},
        {"sizes after a refusal", [&] { auto b = M::encodeMeasureReply({2, 0, {}}); b.resize(b.size() + 32); return b; }(), 2},
        {"a page count past the largest int", M::encodeMeasureReply({0, 0x80000000u, {{1, 1}, {1, 1}}}), 2},
        {"bad magic", [&] { auto b = good; b[3] = 'X'; return b; }(), 2},
        {"a drawing reply", reply({page(0, 1, 1)}, {3}), 1},
        {"no page asked", good, 0},
    };
    for (const auto& c : cases) EXPECT_FALSE(M::decodeMeasureReply(c.bytes, c.indexCount)) << c.name;
}

}  // namespace
