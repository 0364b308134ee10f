// List thumbnails fetched from the web stay within bounds: a picture whose
// header declares too many pixels is refused before it is decoded, the memory
// copies are capped in bytes, and a redirect never leads to plain http.
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "ImageLoadingTestSupport.h"
#include "ZMExtensions/WebImageCache.h"
#include "ZMExtensions/WebImageDownloader.h"
#include "ZMExtensions/WebImageManager.h"
#include "ZMUITestCase.h"
#include "platform/graphics/UIImage.h"
#include "tests/support/LocalHTTPServer.h"
#include "tests/support/SettleUntil.h"

namespace {

using kestrin::test::LocalHTTPServer;
using zm::WebImageCache;

constexpr platform::CGPixel kThumbnailRed{255, 0, 0, 255};

// Runs the real manager and cache against a local HTTP server, so each picture passes through
// download, size check, decoding and storage. The cache keeps its files under the test's own root
// directory.
class WebImageBoundsTest : public zm::test::ZMUITestCase {
protected:
    // The handler captures this and calls answer(), which uses only the request and server_.
    // Because server_ is declared last, it is destroyed first, before the manager and the cache.
    WebImageBoundsTest()
        : server_([this](const LocalHTTPServer::Request& r) { return answer(r); }) {}

    void SetUp() override {
        ZMUITestCase::SetUp();
        ASSERT_TRUE(server_.isRunning());
        cache_ = std::make_shared<WebImageCache>(root() / "pictures");
        manager_ = std::make_shared<zm::WebImageManager>(cache_);
    }

    struct Load {
        std::shared_ptr<platform::UIImage> image;
        std::optional<platform::Error> error;
    };
    // Turns the callback into a return value by waiting until it has run. The outer optional tells
    // a callback that never came from one that brought neither picture nor error; in the first
    // case the test fails and an empty Load is returned.
    Load load(const std::string& path) {
        std::optional<Load> done;
        manager_->loadImage(server_.url(path), 0,
                            [&](auto image, auto error, auto, const std::string&) { done = Load{image, error}; });
        EXPECT_TRUE(kestrin::test::settleUntil([&] { return done.has_value(); }));
        return done.value_or(Load{});
    }

    LocalHTTPServer::Response answer(const LocalHTTPServer::Request& request) {
        LocalHTTPServer::Response response;
        response.headers["Content-Type"] = "image/png";
        // The widest picture within the bound, and one row more.
        if (request.path == "/bound.png") response.body = zm::test::pngOfColor(2048, 2048, kThumbnailRed);
        else if (request.path == "/over.png") response.body = zm::test::pngOfColor(2048, 2049, kThumbnailRed);
        else if (request.path == "/small.png") response.body = zm::test::pngOfColor(8, 8, kThumbnailRed);
        else if (request.path == "/moved") {
            // The redirect leads to a picture that loads well when asked for directly, so a
            // failure can come only from the redirect.
            response.status = 302;
            response.headers["Location"] = server_.url("/small.png");
        } else {
            response.status = 404;
        }
        return response;
    }

    std::shared_ptr<WebImageCache> cache_;
    std::shared_ptr<zm::WebImageManager> manager_;
    LocalHTTPServer server_;
};

TEST_F(WebImageBoundsTest, APictureIsDecodedOnlyWithinThePixelBound) {
    struct Case {
        const char* path;
        long error;  // 0: the picture loads
    };
    // 2048 x 2048 is 4,194,304 pixels and still loads; one more row makes 4,196,352 and is
    // refused. Together the two pin the bound from both sides.
    for (const Case& c : {Case{"/small.png", 0}, Case{"/bound.png", 0}, Case{"/over.png", zm::kWebImageErrorTooLarge}}) {
        SCOPED_TRACE(c.path);
        const Load result = load(c.path);
        if (c.error == 0) {
            EXPECT_TRUE(result.image);
            EXPECT_FALSE(result.error);
            continue;
        }
        EXPECT_FALSE(result.image);
        // The error must be there before its domain and code are read, so this check ends the test
        // if it is missing.
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->domain, zm::kWebImageErrorDomain);
        EXPECT_EQ(result.error->code, c.error);
        EXPECT_FALSE(cache_->contains(server_.url(c.path))) << "a refused picture is kept nowhere";
    }
    // The same bound holds for a copy read back from the disk.
    bool tooLarge = false;
    // 4096 x 1025 is 4,198,400 pixels, 4096 more than the largest picture accepted above. The
    // shape is different, and the flag tells a refusal for size from data that cannot be decoded.
    const std::string over = zm::test::pngOfColor(4096, 1025, kThumbnailRed);
    EXPECT_FALSE(WebImageCache::decodeThumbnail(platform::Bytes(over.begin(), over.end()), &tooLarge));
    EXPECT_TRUE(tooLarge);
}

TEST_F(WebImageBoundsTest, ARedirectToPlainHTTPIsRefused) {
    // Loads the redirect's target directly first, to show that the picture and the server are in
    // order.
    EXPECT_TRUE(load("/small.png").image);
    const Load moved = load("/moved");
    EXPECT_FALSE(moved.image);
    ASSERT_TRUE(moved.error);
    EXPECT_EQ(moved.error->code, zm::kWebImageErrorInsecureRedirect);
}

TEST_F(WebImageBoundsTest, TheMemoryCopiesStayWithinTheirByteLimit) {
    // Pictures of 16 MiB of pixels each: more than the limit holds.
    const size_t perPicture = size_t(2048) * 2048 * 4;
    // The division rounds down, so one picture more than the quotient already exceeds the limit
    // and the second makes sure of it. If three and a half pictures fitted, the loop would store 3
    // + 2 = 5.
    const size_t count = WebImageCache::kMemoryByteLimit / perPicture + 2;
    for (size_t i = 0; i < count; ++i) {
        WebImageCache::Entry entry;
        entry.image = platform::UIImage::imageWithSize({2048, 2048});
        // Three bytes stand for the encoded file, so nearly all of the entry's weight is in its
        // decoded pixels.
        entry.data = {1, 2, 3};
        entry.rules.noStore = false;
        cache_->store("https://pictures.invalid/" + std::to_string(i), entry);
        // Checked after each store, so the limit has to hold all along and not just once the loop
        // is done.
        EXPECT_LE(cache_->memoryBytes(), WebImageCache::kMemoryByteLimit);
    }
    // Room must be made by dropping older pictures; turning the new one away would keep the limit
    // too but fail here.
    EXPECT_TRUE(cache_->memoryEntry("https://pictures.invalid/" + std::to_string(count - 1)))
        << "the newest picture is kept";
    cache_->clearMemory();
    EXPECT_EQ(cache_->memoryBytes(), 0u);
}

}  // namespace
