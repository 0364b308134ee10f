// The paged search: the request address, the reply's errors ("googleErrorDomain"
// codes 1 and 2), the 8-hit pages walked in order, one at a time, and the hits'
// titles.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "media/GooglePage.h"
#include "media/GoogleThumbnail.h"
#include "media/GoogleUtil.h"
#include "tests/ui/pictures/ImageSearchFixture.h"

namespace kestrin::test {
namespace {

platform::Bytes bytes(const std::string& text) { return platform::Bytes(text.begin(), text.end()); }

class GoogleUtilTest : public ImageSearchTest {
protected:
    // A page of eight hits starting at `start`, in a reply that counts `pages` pages.
    nlohmann::json page(long start, int pages, const std::string& more = "https://images.example/more?q=x") const {
        nlohmann::json hits = nlohmann::json::array();
        for (long i = start; i < start + 8; ++i) {
            // Width is given as text and height as a number, so the code reading the hits meets
            // both forms.
            hits.push_back({{"titleNoFormatting", "hit " + std::to_string(i)},
                            {"url", server->pictureURL(std::to_string(i) + ".png")},
                            {"tbUrl", server->pictureURL("t" + std::to_string(i) + ".png")},
                            {"width", "64"},
                            {"height", 48},
                            {"visibleUrl", "www.example.org"},
                            {"originalContextUrl", "https://www.example.org/" + std::to_string(i)}});
        }
        // The walk learns the number of pages from the length of the cursor's "pages" list, so
        // empty objects are enough to fill it.
        return {{"responseData",
                 {{"results", hits},
                  {"cursor", {{"pages", nlohmann::json::array_t(std::size_t(pages), nlohmann::json::object())},
                              {"moreResultsUrl", more}}}}}};
    }
    // The three lists run in parallel, with one entry per delivered page. `requestsAtBlock` holds
    // how many requests the server had received when the page's block ran, which reveals any
    // fetching ahead.
    struct Walk {
        std::vector<long> indexes;
        std::vector<std::size_t> requestsAtBlock;
        std::vector<std::size_t> hits;
        bool done = false;
        std::optional<std::string> more;
        std::optional<platform::Error> error;
    };
    // Runs a whole walk and returns what its two blocks saw. `stopAfter` counts the pages let
    // through before the one that stops: 1 sets `stop` during the second page, 0 would set it
    // during the first, and -1 never does.
    Walk walk(bool singlePage, int stopAfter = -1) {
        auto result = std::make_shared<Walk>();
        // A plain pointer for the block to read the request count, so the server has to live until
        // the walk has ended.
        auto* srv = server.get();
        GoogleUtil::enumeratePagesForSearch(
            "red car", singlePage, true,
            [result, srv, stopAfter](const std::shared_ptr<GooglePage>& page, bool& stop) {
                result->indexes.push_back(page->index);
                result->requestsAtBlock.push_back(srv->requests().size());
                // A page without a list of hits counts as 0.
                result->hits.push_back(page->googleThumbnails ? page->googleThumbnails->size() : 0);
                if (stopAfter >= 0 && int(result->indexes.size()) > stopAfter) stop = true;
            },
            [result](std::optional<std::string> more, std::optional<platform::Error> error) {
                result->more = std::move(more);
                result->error = std::move(error);
                result->done = true;
            });
        EXPECT_TRUE(settleUntil([&] { return result->done; }));
        return *result;
    }

};

TEST_F(GoogleUtilTest, TheRequestAddressNamesSizeTypeSquareAndStart) {
    struct Case {
        std::string size;
        bool squared;
        bool jpg;
        std::string expected;
    };
    // An unknown size such as "enormous" falls back to small. The square filter appears only when
    // asked for, and the file type is png unless jpg is wanted.
    const Case cases[] = {
        {"large", true, false, "&as_filetype=png&imgsz=large&rsz=8&start=16&tbs=iar:s"},
        {"huge", false, true, "&as_filetype=jpg&imgsz=huge&rsz=8&start=16"},
        {"enormous", false, false, "&as_filetype=png&imgsz=small&rsz=8&start=16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const auto url = GoogleUtil::requestURL(16, "caf\xC3\xA9 & co", c.size, c.squared, c.jpg);
        // Searching backwards from position 0 tests for a prefix. The two bytes of the accented
        // letter, the space and the "&" are all escaped; a bare "&" would end the search text and
        // begin a new parameter. The value after "key=" is left open, since the check below starts
        // again at the parameters behind it.
        EXPECT_EQ(url.rfind(server->base() + "/ajax/services/search/images?v=1.0&q=caf%C3%A9%20%26%20co&key=", 0), 0u)
            << url;
        EXPECT_NE(url.find(c.expected), std::string::npos) << url;
        EXPECT_EQ(url.substr(url.size() - c.expected.size()), c.expected);
    }
}

TEST_F(GoogleUtilTest, RepliesWithoutJSONOrResponseDataAreErrorsOneAndTwo) {
    struct Case {
        const char* name;
        std::string body;
        long code;
    };
    // Code 1 is for a body that does not parse as JSON, the empty one included; code 2 is for
    // valid JSON without a responseData dictionary. Code 0 marks the case that must succeed: an
    // empty list of results is no error.
    const Case cases[] = {
        {"nothing", "", 1},
        {"not JSON", "<html>", 1},
        {"cut short", R"({"responseData":{"results":[)", 1},
        {"null data", R"({"responseData":null,"responseStatus":403})", 2},
        {"no data", R"({"responseStatus":400})", 2},
        {"a list", "[1,2]", 2},
        {"fine", R"({"responseData":{"results":[]}})", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Error error;
        const auto reply = GoogleUtil::parseGoogleReply(bytes(c.body), &error);
        EXPECT_EQ(bool(reply), c.code == 0);
        // A successful parse leaves nothing to check in the error.
        if (c.code == 0) continue;
        EXPECT_EQ(error.domain, kGoogleErrorDomain);
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.userInfo[kGoogleErrorMessageKey].stringOr(), c.code == 1 ? "No internet available"
                                                                                 : "No valid request");
    }
}

TEST_F(GoogleUtilTest, PagesOfEightHitsArriveInOrderEachBeforeTheNextIsFetched) {
    // Each reply counts three pages, so a full walk asks for starts 0, 8 and 16.
    for (long start : {0L, 8L, 16L}) server->answerPage(start, {200, page(start, 3).dump()});
    auto all = walk(false);
    EXPECT_FALSE(all.error);
    EXPECT_EQ(all.indexes, (std::vector<long>{0, 8, 16}));
    EXPECT_EQ(all.hits, (std::vector<std::size_t>{8, 8, 8}));
    // If the second page were fetched ahead, the first block could already see two requests. This
    // is checked on the first walk only, because the server's record keeps growing through the
    // later ones.
    EXPECT_EQ(all.requestsAtBlock, (std::vector<std::size_t>{1, 2, 3})) << "the next page waits for the block";
    EXPECT_EQ(all.more, "https://images.example/more?q=x");

    // The reply still counts three pages; the single-page setting alone ends this walk.
    auto single = walk(true);
    EXPECT_EQ(single.indexes, (std::vector<long>{0}));

    // The stop is set while the second page is handled, so that page is still delivered and start
    // 16 is left out. Stopping is no failure, hence no error.
    auto stopped = walk(false, 1);
    EXPECT_EQ(stopped.indexes, (std::vector<long>{0, 8})) << "a stop ends the walk";
    EXPECT_FALSE(stopped.error);
}

TEST_F(GoogleUtilTest, AWalkStopsAtTheFirstFailingPage) {
    // This page counts three, so the walk goes on to start 8 and fails there. The page already
    // delivered stays delivered, and the failed walk gives no address for more results.
    server->answerPage(0, {200, page(0, 3).dump()});
    server->answerPage(8, {200, R"({"responseData":null})"});
    auto broken = walk(false);
    EXPECT_EQ(broken.indexes, (std::vector<long>{0}));
    ASSERT_TRUE(broken.error);
    EXPECT_EQ(broken.error->code, 2);
    EXPECT_FALSE(broken.more);

    server.reset();  // the host is unreachable
    std::optional<platform::Error> error;
    bool done = false;
    GoogleUtil::enumeratePagesForSearch(
        "x", [](const std::shared_ptr<GooglePage>&, bool&) { ADD_FAILURE() << "no page"; },
        [&](std::optional<std::string>, std::optional<platform::Error> e) {
            error = std::move(e);
            done = true;
        });
    ASSERT_TRUE(settleUntil([&] { return done; }));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, kGoogleErrorDomain);
    // An unreachable host ends in the same code as a reply that is not JSON, and the page block is
    // not called.
    EXPECT_EQ(error->code, 1);
}

TEST_F(GoogleUtilTest, AReplyCannotMakeTheWalkEndless) {
    // The reply claims 1000 pages, and the loop below answers each start from 0 to 7992. Neither a
    // missing page nor a failure can end the walk before kMaxPages does.
    nlohmann::json many = page(0, 1000);
    for (long start = 0; start < 1000 * 8; start += 8) server->answerPage(start, {200, many.dump()});
    auto bounded = walk(false);
    EXPECT_EQ(bounded.indexes.size(), GoogleUtil::kMaxPages);
}

TEST_F(GoogleUtilTest, HitsTakeTheirTitleWithoutEntities) {
    const auto hit = GoogleThumbnail::googleThumbnailFromDict(
        {{"titleNoFormatting", "Tom&#39;s &amp; Jerry&#39;s &quot;best&quot;"},
         {"url", "https://x.org/a.png"},
         {"width", "64"},
         {"height", 48},
         {"visibleUrl", "www.example.org/photos/"},
         {"tbUrl", 5}});
    // "&amp;" and "&quot;" become their characters, but "&#39;" is dropped altogether: "Tom&#39;s"
    // turns into "Toms".
    EXPECT_EQ(hit->title, "Toms & Jerrys \"best\"");
    EXPECT_EQ(hit->imageURL, "https://x.org/a.png");
    // Width stays text and height stays a number, so code using them has to cope with both.
    EXPECT_EQ(hit->width, "64") << "as the reply gives it";
    EXPECT_EQ(hit->height, 48);
    EXPECT_EQ(hit->thumbnailURL, "") << "not text: empty";
    // The word comes from the path of visibleUrl, with neither the host nor the closing slash.
    EXPECT_EQ(hit->description(), "photos");
    // A "results" that is no list gives no hits instead of an exception.
    EXPECT_TRUE(GooglePage::googlesImagesFromResult(nlohmann::json{{"responseData", {{"results", 3}}}}).empty());
}

}  // namespace
}  // namespace kestrin::test
