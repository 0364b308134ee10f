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

M::PageRequest page(std::int32_t index, std::uint32_t width, std::uint32_t height) {
    M::PageRequest request;
    request.index = index;
    request.width = width;
    request.height = height;
    request.matrix = {2, 0, 0, 2, -10, 5.5};
    request.rect = {0, 0, 100, 50};
    return request;
}

M::Request twoPages() { return {{page(0, 3, 2), page(7, 1, 1)}, Bytes{'%', 'P', 'D', 'F', '-', 0, 255}}; }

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
             setU32(b, firstPage + 4, 1u << 16);
             setU32(b, firstPage + 8, 1u << 16);
         }},
        {"matrix not a number", [&](Bytes& b) {
             std::uint64_t bits;
             std::memcpy(&bits, &nan, 8);
             for (int i = 0; i < 8; ++i) b[firstPage + 12 + i] = std::uint8_t(bits >> (8 * i));
         }},
    };
    for (const auto& c : cases) {
        Bytes bytes = good;
        c.damage(bytes);
        EXPECT_FALSE(M::decodeRequest(bytes)) << c.name;
    }
}

TEST(PDFRenderMessagesTest, RequestsOverTheLimitsAreNotEncoded) {
    auto tooMany = twoPages();
    tooMany.pages.assign(M::kMaxPages + 1, page(0, 1, 1));
    auto noPage = twoPages();
    noPage.pages.clear();
    auto tooLarge = twoPages();
    tooLarge.pages[0] = page(0, 8192, 4096);
    auto infinite = twoPages();
    infinite.pages[1].rect[2] = std::numeric_limits<double>::infinity();
    for (const auto& request : {tooMany, noPage, tooLarge, infinite})
        EXPECT_TRUE(M::encodeRequest(request.pages, request.document).empty());
}

TEST(PDFRenderMessagesTest, RepliesAreTakenOnlyWhenTheyMatchTheRequest) {
    const auto pages = twoPages().pages;
    const auto good = reply(pages, {0, 3});
    EXPECT_EQ(M::maxReplySize(pages), 2 * M::kReplyHeaderSize + (3 * 2 + 1) * 4);
    const auto decoded = M::decodeReply(good, pages);
    ASSERT_TRUE(decoded);
    EXPECT_EQ((*decoded)[0].status, 0u);
    EXPECT_EQ((*decoded)[0].pixels, Bytes(3 * 2 * 4, 1));
    EXPECT_EQ((*decoded)[1].status, 3u);
    EXPECT_TRUE((*decoded)[1].pixels.empty());

    auto otherSize = pages;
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

}  // namespace
