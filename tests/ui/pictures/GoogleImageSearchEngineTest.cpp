// The web image search: the records kept from the service's answer (the
// validity filter, the order, the count cut), the flag of its failures, the
// search text of a title, and the bounded, web-only picture fetch.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "media/GoogleImageMetadata.h"
#include "media/GoogleImageSearchEngine.h"
#include "media/GoogleUtil.h"
#include "media/WebPictureLoader.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/graphics/UIImage.h"
#include "tests/ui/pictures/ImageSearchFixture.h"

namespace kestrin::test {
namespace {

using Records = GoogleImageSearchEngine::Records;

// A PNG whose header declares `width` x `height` pixels (its pixels are not there).
platform::Bytes pngHeader(uint32_t width, uint32_t height) {
    // Computes CRC-32 bit by bit with the reflected polynomial. The term 0u - (c & 1u) is all ones
    // when the low bit is set and zero otherwise, so the polynomial is mixed in only for a set
    // bit, without a branch.
    auto crc = [](const uint8_t* data, size_t size) {
        uint32_t c = 0xFFFFFFFFu;
        for (size_t i = 0; i < size; ++i) {
            c ^= data[i];
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return c ^ 0xFFFFFFFFu;
    };
    // The eight signature bytes are followed by the big-endian length of the header chunk's data:
    // 4 bytes of width, 4 of height and the 5 bytes added below make 13. The length counts neither
    // the chunk's name nor its checksum.
    platform::Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
    platform::Bytes chunk = {'I', 'H', 'D', 'R'};
    // PNG numbers are big-endian, so the highest byte goes first: 20000 is 0x4E20 and becomes 00
    // 00 4E 20.
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(uint8_t(v >> shift));
    // Eight bits per sample, colour type 2 (RGB), then the standard compression and filter methods
    // and no interlacing.
    for (uint8_t b : {8, 2, 0, 0, 0}) chunk.push_back(b);
    // The checksum covers the chunk's name and data but not the length before them, which is why
    // the chunk is built apart from the output.
    const uint32_t sum = crc(chunk.data(), chunk.size());
    out.insert(out.end(), chunk.begin(), chunk.end());
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(sum >> shift));
    return out;
}

class GoogleImageSearchEngineTest : public ImageSearchTest {
protected:
    // `done` is kept apart from `records` because a search that completes without a list is a
    // valid outcome and must differ from one that never completed.
    struct Outcome {
        bool done = false;
        std::optional<Records> records;
        bool flag = false;
    };
    // Turns the engine's callback into a return value by running until the completion has come.
    // The outcome is shared with the callback, so a completion after the wait has given up still
    // writes to live memory; the caller then gets an outcome with `done` false.
    Outcome search(const std::string& text, long count) {
        auto outcome = std::make_shared<Outcome>();
        GoogleImageSearchEngine::findImagesWithImagesCount(text, count, [outcome](std::optional<Records> records, bool flag) {
            // Checked before the outcome is overwritten, so a second completion is reported
            // instead of silently replacing the first.
            EXPECT_FALSE(outcome->done) << "one completion";
            *outcome = {true, std::move(records), flag};
        });
        EXPECT_TRUE(settleUntil([&] { return outcome->done; }));
        return *outcome;
    }
    // A record without an address becomes "?", so it keeps its place in the list and shows up as a
    // mismatch instead of shortening it.
    static std::vector<std::string> links(const Records& records) {
        std::vector<std::string> out;
        for (const auto& r : records) out.push_back(r->sourceURL.value_or("?"));
        return out;
    }

};

TEST_F(GoogleImageSearchEngineTest, OnlyCompleteWebRecordsAreKept) {
    // Each case starts from a complete item and makes one change to it, so a wrong verdict points
    // at a single field.
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> change;
        bool valid;
    };
    const Case cases[] = {
        {"complete", [](nlohmann::json&) {}, true},
        {"no mime", [](nlohmann::json& j) { j.erase("mime"); }, false},
        {"mime not text", [](nlohmann::json& j) { j["mime"] = 3; }, false},
        {"no link", [](nlohmann::json& j) { j.erase("link"); }, false},
        {"no contextLink", [](nlohmann::json& j) { j["image"].erase("contextLink"); }, false},
        {"no thumbnailLink", [](nlohmann::json& j) { j["image"].erase("thumbnailLink"); }, false},
        {"width 0", [](nlohmann::json& j) { j["image"]["width"] = 0; }, false},
        {"height as text", [](nlohmann::json& j) { j["image"]["height"] = "100"; }, false},
        {"image is a list", [](nlohmann::json& j) { j["image"] = nlohmann::json::array({1, 2}); }, false},
        {"link not a URL", [](nlohmann::json& j) { j["link"] = "two words"; }, false},
        {"file: picture", [](nlohmann::json& j) { j["link"] = "file:///etc/passwd"; }, false},
        {"javascript: preview", [](nlohmann::json& j) { j["image"]["thumbnailLink"] = "javascript:alert(1)"; }, false},
        {"data: page", [](nlohmann::json& j) { j["image"]["contextLink"] = "data:text/html,x"; }, false},
        {"https in capitals", [](nlohmann::json& j) { j["link"] = "HTTPS://example.org/a.png"; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case; a shared item would carry the damage of earlier cases into
        // later ones.
        auto item = server->item("a.png");
        c.change(item);
        GoogleImageMetadata record(item);
        EXPECT_EQ(record.isValid(), c.valid);
    }
    // A list where a dictionary belongs must not throw while the record is read: the addresses
    // stay unset and the sizes stay 0.
    GoogleImageMetadata listed(nlohmann::json{{"link", "https://x.org/p.png"}, {"image", nlohmann::json::array()}});
    EXPECT_FALSE(listed.detailURL);
    EXPECT_FALSE(listed.thumbURL);
    EXPECT_EQ(listed.width, 0);
    EXPECT_EQ(listed.height, 0);
    GoogleImageMetadata blank;
    EXPECT_FALSE(blank.id);
    EXPECT_EQ(blank.visibleURL, "");
    EXPECT_EQ(blank.title, "");
}

TEST_F(GoogleImageSearchEngineTest, TheAnswerKeepsItsOrderAndIsCutToTheCount) {
    nlohmann::json result = nlohmann::json::array();
    std::vector<std::string> valid;
    for (int i = 0; i < 10; ++i) {
        const std::string name = "p" + std::to_string(i) + ".png";
        result.push_back(server->item(name));
        valid.push_back(server->pictureURL(name));
        // Rejected entries follow hits 0, 3, 6 and 9, one without a type and one that is no
        // dictionary. The answer therefore has 18 entries, of which 10 are valid.
        if (i % 3 == 0) {
            auto broken = server->item("broken.png");
            broken.erase("mime");
            result.push_back(broken);
            result.push_back("not a dictionary");
        }
    }
    server->answerSearchWithResult("Passport icon", result);

    struct Case {
        long count;
        std::size_t kept;
    };
    // The count applies to valid records, not to raw entries. The first four raw entries are p0,
    // the two rejected ones and p1, so cutting before filtering would leave two records where four
    // are expected. A negative count means no limit, 0 gives an empty list that is still a list,
    // and 25 gives the 10 there are.
    for (const Case c : {Case{4, 4}, Case{0, 0}, Case{-1, 10}, Case{25, 10}}) {
        SCOPED_TRACE(c.count);
        auto outcome = search("Passport icon", c.count);
        ASSERT_TRUE(outcome.records);
        EXPECT_TRUE(outcome.flag);
        EXPECT_EQ(links(*outcome.records), std::vector<std::string>(valid.begin(), valid.begin() + long(c.kept)));
    }
    const auto posted = server->postedParameters();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.front()["searchString"], "Passport icon") << "sent unchanged";
    EXPECT_EQ(posted.front()["deviceType"], "iOS");
    EXPECT_TRUE(posted.front()["countryCode"].is_string());
    // The country code is the first entry of the language list, or an empty text when the list is
    // empty.
    EXPECT_EQ(GoogleImageSearchEngine::searchParameters(" a&b ", {})["countryCode"], "");
    EXPECT_EQ(GoogleImageSearchEngine::searchParameters(" a&b ", {"pt-BR", "en"})["countryCode"], "pt-BR");
}

TEST_F(GoogleImageSearchEngineTest, FailuresGiveNoListAndAFlagThatIsFalseOnlyWithoutConnection) {
    struct Case {
        const char* name;
        ImageSearchServer::Answer answer;
        bool list;
        bool flag;
    };
    // A reply without "result" gives no list, while a "result" of the wrong type or without a
    // valid entry gives an empty one. The flag is true in all of these because the service did
    // answer, even with status 400.
    const Case cases[] = {
        {"service error", {400, R"({"code":141,"error":"script failed"})"}, false, true},
        {"not JSON", {200, "<html>busy</html>", "text/html"}, false, true},
        {"no result", {200, R"({"other":1})"}, false, true},
        {"result not a list", {200, R"({"result":{"a":1}})"}, true, true},
        {"nothing valid", {200, R"({"result":[{"link":"https://x.org/a.png"}]})"}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's name doubles as the search text, so each search meets its own answer.
        server->answerSearch(c.name, c.answer);
        auto outcome = search(c.name, -1);
        EXPECT_EQ(bool(outcome.records), c.list);
        if (outcome.records) {
            EXPECT_TRUE(outcome.records->empty());
        }
        EXPECT_EQ(outcome.flag, c.flag);
    }
    // Nobody listens on the port any more: a connection failure, code 100.
    server.reset();
    // The settings still hold the address of the stopped server, so this request finds nobody
    // there. The fixture's own reset in TearDown then has nothing left to do.
    auto outcome = search("anything", 4);
    EXPECT_FALSE(outcome.records);
    EXPECT_FALSE(outcome.flag);
}

TEST_F(GoogleImageSearchEngineTest, TheFirstTextOfATitle) {
    // A title gets " icon" added to it, while an empty title and the placeholder "New Category"
    // give no search text.
    EXPECT_EQ(GoogleUtil::googleCriteriaWithTitle("Passport"), "Passport icon");
    EXPECT_EQ(GoogleUtil::googleCriteriaWithTitle(""), "");
    EXPECT_EQ(GoogleUtil::googleCriteriaWithTitle("New Category"), "");
}

TEST_F(GoogleImageSearchEngineTest, TheFirstImageIsFetchedOffTheMainThreadOrNothingComes) {
    server->servePicture("first.jpg", twoColourJPEG(40, 20), "image/jpeg");
    server->answerSearchWithResult("found", nlohmann::json::array({server->item("first.jpg", 40, 20)}));
    server->answerSearch("failing", {500, R"({"code":1,"error":"down"})"});
    // Both searches must call back: the failing one with a null image, not with silence.
    for (const auto& [text, expectImage] : std::vector<std::pair<std::string, bool>>{{"found", true}, {"failing", false}}) {
        SCOPED_TRACE(text);
        bool done = false;
        std::shared_ptr<platform::UIImage> image;
        GoogleImageSearchEngine::getFirstImage(text, [&](std::shared_ptr<platform::UIImage> i) {
            image = std::move(i);
            done = true;
        });
        ASSERT_TRUE(settleUntil([&] { return done; }));
        EXPECT_EQ(bool(image), expectImage);
    }
    // The loader itself never fetches on the main thread.
    platform::Error error;
    // This picture was served for the search above, so the refusal comes from the calling thread
    // and not from the address.
    EXPECT_FALSE(WebPictureLoader::load(server->pictureURL("first.jpg"), 1, &error));
    EXPECT_EQ(error.code, kWebPictureNotLoaded);
}

TEST_F(GoogleImageSearchEngineTest, HostileAddressesAndOversizePicturesAreRefused) {
    // These two files are only 33 bytes long, so they can be refused as too large only by the size
    // their header declares. The first declares 400 million pixels; the second only 90,000, so
    // there it is the width of 9000 that counts.
    server->servePicture("huge-pixels.png", pngHeader(20000, 20000));
    server->servePicture("wide.png", pngHeader(9000, 10));
    // One byte over the limit, and not a picture at all: the expected code is the one for size, so
    // the length has to be judged before any decoding.
    server->servePicture("huge-bytes.png", platform::Bytes(WebPictureLoader::kMaxBytes + 1, 'x'));
    struct Case {
        std::string url;
        long code;
    };
    const std::vector<Case> cases = {
        {"file:///etc/passwd", kWebPictureRefusedAddress},
        {"javascript:alert(1)", kWebPictureRefusedAddress},
        {"data:image/png;base64,AAAA", kWebPictureRefusedAddress},
        {"ftp://127.0.0.1/a.png", kWebPictureRefusedAddress},
        {server->pictureURL("huge-pixels.png"), kWebPictureTooLarge},
        {server->pictureURL("wide.png"), kWebPictureTooLarge},
        {server->pictureURL("huge-bytes.png"), kWebPictureTooLarge},
        {server->pictureURL("missing.png"), kWebPictureNotLoaded},
    };
    // Sized beforehand so that the block writes to fixed places. An entry stays 0 when its load
    // succeeds.
    std::vector<long> codes(cases.size(), 0);
    std::atomic<bool> finished{false};
    // The loads run on a background queue because on the main thread the loader refuses them with
    // kWebPictureNotLoaded, which would hide the codes under test.
    platform::DispatchQueue::global()->async([&] {
        for (std::size_t i = 0; i < cases.size(); ++i) {
            platform::Error error;
            if (!WebPictureLoader::load(cases[i].url, 1, &error)) codes[i] = error.code;
        }
        // Set after the last code is written. The main thread reads the codes only once it has
        // seen this atomic flag, so it sees all of them without a lock.
        finished = true;
    });
    ASSERT_TRUE(settleUntil([&] { return finished.load(); }));
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(codes[i], cases[i].code) << cases[i].url;
    for (const auto& request : server->requests()) EXPECT_NE(request, "picture:passwd");
}

}  // namespace
}  // namespace kestrin::test
