/*
 * Runs picture loads for image views against a small HTTP server on the local machine and checks
 * what the view shows, which requests arrived and what the cache kept. The server's answers are
 * built from the path and the cache headers a test has set. A load goes from the view through the
 * shared image manager to the server and returns on the main queue, so a test must pump that queue
 * before it can see a result. Tests that expect something not to happen first wait for the request
 * and then drain, because an absent callback cannot be waited for. The last test reads cache
 * headers directly, with no server.
 */
#include "ZMExtensions/UIImageView+Loading.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include "ImageLoadingTestSupport.h"
#include "ZMExtensions/HTTPCacheRules.h"
#include "ZMExtensions/UIImageView+WebCache.h"
#include "ZMExtensions/WebImageManager.h"
#include "ZMTestSupport.h"
#include "ZMUITestCase.h"
#include "platform/foundation/Clock.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/dispatch/Settling.h"
#include "platform/uikit/UIImageView.h"
#include "tests/support/LocalHTTPServer.h"
#include "tests/support/SettleUntil.h"

namespace {

using kestrin::test::LocalHTTPServer;
using platform::CGPixel;
using platform::UIImage;
using platform::UIImageView;
using zm::test::middlePixel;

constexpr CGPixel kRed{255, 0, 0, 255};
constexpr CGPixel kBlue{0, 0, 255, 255};
constexpr CGPixel kGreen{0, 255, 0, 255};

// Pictures served by path: /small.png (red), /full.png (blue), /avatar/<id>/picture (green),
// /missing.png (404), /text (not a picture), with the cache headers the test sets.
class ImageServer {
public:
    // The handler captures this, so the object must stay at one address for as long as the server
    // runs.
    ImageServer()
        : server_([this](const LocalHTTPServer::Request& r) { return answer(r); }) {}

    LocalHTTPServer& server() { return server_; }
    std::string url(const std::string& path) const { return server_.url(path); }
    // Replaces the whole set, so headers from an earlier call do not linger. The lock keeps a
    // request being answered from seeing a half-changed map.
    void setCacheHeaders(std::map<std::string, std::string> headers) {
        std::lock_guard lock(mutex_);
        cacheHeaders_ = std::move(headers);
    }

private:
    // Builds the reply under the same lock as setCacheHeaders. The cache headers go on every
    // reply, the 304 and 404 ones included.
    LocalHTTPServer::Response answer(const LocalHTTPServer::Request& request) {
        std::lock_guard lock(mutex_);
        LocalHTTPServer::Response response;
        response.headers = cacheHeaders_;
        response.headers["Content-Type"] = "image/png";
        // Request header names are looked up in lower case, while the ETag key is spelled as the
        // test set it. The values must match exactly, quotes included. This check comes before the
        // path is looked at, so a matching validator gets an empty 304 for any path.
        if (auto it = request.headers.find("if-none-match");
            it != request.headers.end() && cacheHeaders_.count("ETag") && it->second == cacheHeaders_.at("ETag")) {
            response.status = 304;
            return response;
        }
        // The path includes the query string. The fixed pictures therefore match only without a
        // query, while avatars are matched by their beginning, since their address ends in one.
        // Each picture has its own colour and size, so one pixel tells which was loaded.
        if (request.path == "/small.png") response.body = zm::test::pngOfColor(8, 8, kRed);
        else if (request.path == "/full.png") response.body = zm::test::pngOfColor(32, 32, kBlue);
        else if (request.path.rfind("/avatar/", 0) == 0) response.body = zm::test::pngOfColor(16, 16, kGreen);
        else if (request.path == "/text") {
            // Replaces the image/png set above; the reply is still a success, so only its content
            // shows that it is no picture.
            response.headers["Content-Type"] = "text/plain";
            response.body = "hello";
        } else {
            response.status = 404;
            response.body = "missing";
        }
        return response;
    }

    // Guards cacheHeaders_, which the test writes and the request handler reads.
    std::mutex mutex_;
    std::map<std::string, std::string> cacheHeaders_;
    // Declared last so that it is built after the mutex and the map its handler uses, and
    // destroyed before them. Moving it up would let a request touch members that do not exist.
    LocalHTTPServer server_;
};

// Gives each test its own server, an empty view and a blank placeholder. The placeholder is
// compared by pointer, so a test can tell that very object from another blank picture.
class ImageViewLoadingTest : public zm::test::ZMUITestCase {
protected:
    void SetUp() override {
        ZMUITestCase::SetUp();
        // A fatal failure here keeps the test body from running, which would otherwise wait for
        // answers that cannot come.
        ASSERT_TRUE(images_.server().isRunning());
        view_ = std::make_shared<UIImageView>(platform::CGRect{{0, 0}, {100, 100}});
        placeholder_ = UIImage::imageWithSize({4, 4});
    }

    // Pumps the main queue until the condition holds (loads run on a background queue).
    static bool waitFor(const std::function<bool()>& done) { return kestrin::test::settleUntil(done); }
    // Pumps until every load under way has called back: no fetch in flight, no
    // decoding queued or running, nothing left on the main queue.
    static void drain() { EXPECT_TRUE(kestrin::test::settleUntil(platform::Settling::isSettled)); }

    // Loads the address into a scratch view, so that the cache holds it.
    void preload(const std::string& url) {
        // The local pointer keeps the scratch view alive until the callback has run, and view_
        // stays untouched for the test itself.
        auto scratch = std::make_shared<UIImageView>();
        bool done = false;
        zm::setImageWithURL(scratch, url, nullptr, 0, [&](auto, auto, auto, const std::string&) { done = true; });
        ASSERT_TRUE(waitFor([&] { return done; }));
    }

    // Declared before the view, so the server is destroyed after it.
    ImageServer images_;
    std::shared_ptr<UIImageView> view_;
    std::shared_ptr<UIImage> placeholder_;
};

// The block is asked once per finished load, and its answer decides whether the picture replaces
// the placeholder.
TEST_F(ImageViewLoadingTest, GuardedLoadPutsThePictureOnlyWhileTheBlockHolds) {
    int asked = 0;
    zm::setImageURL(view_, images_.url("/full.png"), placeholder_, [&] {
        ++asked;
        return true;
    });
    // Nothing has pumped the main queue yet, so the placeholder must be set before the call
    // returns.
    EXPECT_EQ(view_->image(), placeholder_);
    // No further pumping follows this wait, so the picture has to be in the view by the time the
    // wait sees that the block was asked.
    ASSERT_TRUE(waitFor([&] { return asked == 1; }));
    EXPECT_EQ(middlePixel(view_->image()), kBlue);

    auto other = std::make_shared<UIImageView>();
    int refused = 0;
    zm::setImageURL(other, images_.url("/small.png"), placeholder_, [&] {
        ++refused;
        return false;
    });
    ASSERT_TRUE(waitFor([&] { return refused == 1; }));
    EXPECT_EQ(other->image(), placeholder_);
}

// The block guards only a picture that arrived; a 404 leaves the placeholder without asking.
TEST_F(ImageViewLoadingTest, AFailedLoadNeverAsksTheBlock) {
    int asked = 0;
    zm::setImageURL(view_, images_.url("/missing.png"), placeholder_, [&] {
        ++asked;
        return true;
    });
    // The request reaching the server does not mean that its failure was handled. The drain lets
    // the callback finish, so that a wrong call of the block would be counted.
    ASSERT_TRUE(waitFor([&] { return images_.server().requestCount("/missing.png") == 1; }));
    drain();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(view_->image(), placeholder_);
}

// Each stage asks the block before its own picture is put, so two stages leave two entries in
// seen.
TEST_F(ImageViewLoadingTest, TwoStagesShowTheFirstPictureThenTheFullOne) {
    std::vector<CGPixel> seen;
    zm::setImageURL(view_, images_.url("/small.png"), images_.url("/full.png"), placeholder_, [&] {
        seen.push_back(middlePixel(view_->image()));
        return true;
    });
    // Blue can appear only after the second answer, so by then both entries are recorded. If the
    // small picture had stayed during the second load, seen[1] would be red instead of the blank
    // pixel.
    ASSERT_TRUE(waitFor([&] { return middlePixel(view_->image()) == kBlue; }));
    EXPECT_EQ(images_.server().requestCount("/small.png"), 1);
    EXPECT_EQ(images_.server().requestCount("/full.png"), 1);
    ASSERT_EQ(seen.size(), 2u);
    // While the full picture loaded, the placeholder showed again (blank).
    EXPECT_EQ(seen[1], CGPixel{});
}

// With the full picture in the cache, the first stage is skipped: the block is asked once, not
// twice, and the small picture is never requested.
TEST_F(ImageViewLoadingTest, ACachedFullPictureIsUsedAlone) {
    preload(images_.url("/full.png"));
    ASSERT_TRUE(zm::WebImageManager::sharedManager()->cachedImageExistsForURL(images_.url("/full.png")));
    // Taken after the preload, whose own fetch must not count against the load under test.
    const auto fetchesBefore = zm::WebImageManager::sharedManager()->networkFetchCount();
    int asked = 0;
    zm::setImageURL(view_, images_.url("/small.png"), images_.url("/full.png"), placeholder_, [&] {
        ++asked;
        return true;
    });
    ASSERT_TRUE(waitFor([&] { return asked == 1; }));
    drain();
    EXPECT_EQ(middlePixel(view_->image()), kBlue);
    EXPECT_EQ(images_.server().requestCount("/small.png"), 0);
    EXPECT_EQ(images_.server().requestCount("/full.png"), 1);  // the preload only
    EXPECT_EQ(zm::WebImageManager::sharedManager()->networkFetchCount(), fetchesBefore);
    EXPECT_EQ(asked, 1);
}

// The second stage starts only from a successful first one, even though the full picture could be
// had.
TEST_F(ImageViewLoadingTest, AFailedFirstStageStopsEverything) {
    int asked = 0;
    zm::setImageURL(view_, images_.url("/missing.png"), images_.url("/full.png"), placeholder_, [&] {
        ++asked;
        return true;
    });
    ASSERT_TRUE(waitFor([&] { return images_.server().requestCount("/missing.png") == 1; }));
    drain();
    EXPECT_EQ(view_->image(), placeholder_);
    EXPECT_EQ(images_.server().requestCount("/full.png"), 0);
    EXPECT_EQ(asked, 0);

    // No first address at all: the same.
    zm::setImageURL(view_, std::nullopt, images_.url("/full.png"), placeholder_, [&] {
        ++asked;
        return true;
    });
    // There is no request to wait for here, so draining alone must give a wrongly started load
    // time to show itself. The request count covers the whole test, so zero holds for both calls.
    drain();
    EXPECT_EQ(view_->image(), placeholder_);
    EXPECT_EQ(images_.server().requestCount("/full.png"), 0);
}

// A refusal ends the whole sequence, not just the first picture: one question, no second request,
// and the placeholder stays.
TEST_F(ImageViewLoadingTest, ARefusingBlockAtTheFirstStageStopsTheFullLoad) {
    int asked = 0;
    zm::setImageURL(view_, images_.url("/small.png"), images_.url("/full.png"), placeholder_, [&] {
        ++asked;
        return false;
    });
    ASSERT_TRUE(waitFor([&] { return asked == 1; }));
    drain();
    EXPECT_EQ(view_->image(), placeholder_);
    EXPECT_EQ(images_.server().requestCount("/full.png"), 0);
}

// Goes through a missing address, a good picture and a reply that is no picture, all on the same
// view.
TEST_F(ImageViewLoadingTest, DefaultImageLoadEndsWithThePictureOrTheDefault) {
    auto fallback = UIImage::imageWithSize({2, 2});
    zm::ZMSetImageWithURL(view_, std::nullopt, fallback);
    EXPECT_EQ(view_->image(), fallback);
    // Without a default the old image is cleared, so a view used again does not keep the previous
    // picture.
    zm::ZMSetImageWithURL(view_, std::nullopt);
    EXPECT_FALSE(view_->image());
    drain();
    // Must be checked before the next load, which adds a request of its own.
    EXPECT_TRUE(images_.server().requests().empty());

    zm::ZMSetImageWithURL(view_, images_.url("/small.png"), fallback);
    EXPECT_EQ(view_->image(), fallback);
    ASSERT_TRUE(waitFor([&] { return middlePixel(view_->image()) == kRed; }));

    // The view shows red at this point, so ending with the default proves that the failed load
    // replaced the older picture. The text must not enter the cache either.
    zm::ZMSetImageWithURL(view_, images_.url("/text"), fallback);
    ASSERT_TRUE(waitFor([&] { return images_.server().requestCount("/text") == 1; }));
    drain();
    EXPECT_EQ(view_->image(), fallback);
    EXPECT_FALSE(zm::WebImageManager::sharedManager()->cachedImageExistsForURL(images_.url("/text")));
}

// Both loads are started before the queue is pumped, so they overlap.
TEST_F(ImageViewLoadingTest, ANewerLoadOnTheSameViewWins) {
    zm::ZMSetImageWithURL(view_, images_.url("/small.png"));
    zm::ZMSetImageWithURL(view_, images_.url("/full.png"));
    ASSERT_TRUE(waitFor([&] { return middlePixel(view_->image()) == kBlue; }));
    // Blue alone could mean that the older answer is still on its way. Waiting for its request and
    // then draining gives a late red picture the chance to overwrite the blue one.
    ASSERT_TRUE(waitFor([&] { return images_.server().requestCount("/small.png") == 1; }));
    drain();
    EXPECT_EQ(middlePixel(view_->image()), kBlue);
}

// The icon is written before the bundle is redirected to its folder. The override is declared
// after the folder, so it ends before the folder does.
TEST_F(ImageViewLoadingTest, AvatarWithoutIdentifierShowsTheUserIconAndLoadsNothing) {
    zm::test::TempFolder resources;
    zm::test::writeFile(resources.path() / "UserIcon.png", zm::test::pngOfColor(10, 10, CGPixel{200, 100, 50, 255}));
    zm::test::MainBundleOverride bundle(resources.path());
    zm::loadFacebookAvatar(view_, std::nullopt, true, images_.url("/avatar/"));
    // This compares objects, not pixels, so it relies on imageNamed giving the same object for the
    // same name.
    EXPECT_EQ(view_->image(), UIImage::imageNamed("UserIcon"));
    drain();
    EXPECT_TRUE(images_.server().requests().empty());
}

// The identifier must stay a single path segment. In "user 1/../x" the space becomes %20 and each
// slash %2F, while the dots stay, so it cannot climb out of /avatar/.
TEST_F(ImageViewLoadingTest, AvatarLoadsInColourOrInGreyAndEncodesTheIdentifier) {
    zm::loadFacebookAvatar(view_, std::string("user 1/../x"), true, images_.url("/avatar/"));
    ASSERT_TRUE(waitFor([&] { return middlePixel(view_->image()) == kGreen; }));
    const auto requests = images_.server().requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/avatar/user%201%2F..%2Fx/picture?type=large&return_ssl_resources=1");

    auto grey = std::make_shared<UIImageView>();
    zm::loadFacebookAvatar(grey, std::string("someone"), false, images_.url("/avatar/"));
    // Waits for the grey colour space rather than for any picture, since the view may show
    // something else before the load ends.
    ASSERT_TRUE(waitFor([&] {
        auto bitmap = grey->image() ? grey->image()->cgImage() : nullptr;
        return bitmap && bitmap->colorSpace() == platform::CGColorSpaceModel::Gray;
    }));
    const auto pixel = middlePixel(grey->image());
    EXPECT_EQ(pixel.red, pixel.green);
    EXPECT_EQ(pixel.green, pixel.blue);
    // A plain average of the three channels would give 255 / 3 = 85 and fail, so the conversion
    // has to weight green more heavily.
    EXPECT_GT(pixel.green, 100);  // green is bright in grey
}

// When the load fails, the icon itself is turned grey, so a disabled user still looks disabled
// offline.
TEST_F(ImageViewLoadingTest, DisabledAvatarWithoutNetworkEndsAsAGreyUserIcon) {
    zm::test::TempFolder resources;
    zm::test::writeFile(resources.path() / "UserIcon.png", zm::test::pngOfColor(10, 10, CGPixel{255, 0, 0, 255}));
    zm::test::MainBundleOverride bundle(resources.path());
    std::string unreachable;
    {
        // Starting a server and letting it go out of scope yields an address with a real port on
        // which nothing listens. The string is declared outside, so it outlives the server.
        LocalHTTPServer closed([](const LocalHTTPServer::Request&) { return LocalHTTPServer::Response{}; });
        unreachable = closed.url("/avatar/");
    }  // the port is closed again: connections are refused
    zm::loadFacebookAvatar(view_, std::string("someone"), false, unreachable);
    EXPECT_EQ(view_->image(), UIImage::imageNamed("UserIcon"));
    // The coloured icon is shown first and the grey one is a new object, so a changed pointer
    // marks the end of the failed load. The width of 10 shows that it was made from the icon.
    ASSERT_TRUE(waitFor([&] { return view_->image() != UIImage::imageNamed("UserIcon"); }));
    auto bitmap = view_->image()->cgImage();
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->colorSpace(), platform::CGColorSpaceModel::Gray);
    EXPECT_EQ(bitmap->width(), 10u);
}

TEST_F(ImageViewLoadingTest, RefreshCachedFollowsTheServersCacheRules) {
    auto& manager = *zm::WebImageManager::sharedManager();
    const auto url = images_.url("/full.png");
    // Set before the first load, because the cached copy takes its lifetime and validator from
    // that reply.
    images_.setCacheHeaders({{"Cache-Control", "max-age=100"}, {"ETag", "\"v1\""}});
    // The optional is both result and finished flag. On a timeout, value_or lets the test go on
    // with None instead of throwing.
    auto load = [&] {
        std::optional<zm::WebImageCacheType> type;
        manager.loadImage(url, zm::WebImageRefreshCached,
                          [&](std::shared_ptr<UIImage> image, auto, zm::WebImageCacheType t, const std::string&) {
                              EXPECT_EQ(middlePixel(image), kBlue);
                              type = t;
                          });
        EXPECT_TRUE(waitFor([&] { return type.has_value(); }));
        return type.value_or(zm::WebImageCacheType::None);
    };
    EXPECT_EQ(load(), zm::WebImageCacheType::None);
    EXPECT_EQ(load(), zm::WebImageCacheType::Memory);  // fresh for 100 s
    EXPECT_EQ(images_.server().requestCount("/full.png"), 1);

    platform::Clock::advance(101);  // stale: asked again with the validator
    EXPECT_EQ(load(), zm::WebImageCacheType::Disk);
    // A copy that is not const, because operator[] on the headers may insert.
    auto requests = images_.server().requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].headers["if-none-match"], "\"v1\"");

    // A loader without that option uses what it keeps, fresh or not.
    platform::Clock::advance(1000);
    std::optional<zm::WebImageCacheType> type;
    // 1000 s is also past the 100 s that the 304 could have renewed, so the copy is stale, yet no
    // third request is made.
    manager.loadImage(url, 0, [&](auto, auto, zm::WebImageCacheType t, const std::string&) { type = t; });
    ASSERT_TRUE(waitFor([&] { return type.has_value(); }));
    EXPECT_EQ(images_.server().requests().size(), 2u);
}

TEST_F(ImageViewLoadingTest, DiskCopiesOutliveTheMemoryAndNoStoreKeepsNothing) {
    const auto url = images_.url("/small.png");
    preload(url);
    zm::WebImageManager::resetSharedManager();  // a new launch: memory empty, disk kept
    // Fetched after the reset; a reference taken earlier would refer to the manager that was
    // replaced.
    auto& manager = *zm::WebImageManager::sharedManager();
    EXPECT_TRUE(manager.cachedImageExistsForURL(url));
    EXPECT_EQ(middlePixel(manager.cachedImageForURL(url)), kRed);

    // The load still completes and calls back, so preload succeeds; only the storing is left out.
    images_.setCacheHeaders({{"Cache-Control", "no-store"}});
    preload(images_.url("/full.png"));
    EXPECT_FALSE(manager.cachedImageExistsForURL(images_.url("/full.png")));
}

// Header names are given in lower case and t stands for the time of the reply. An age of 10 s
// shortens 60 s to t + 50. An unreadable Expires counts as already expired at t, while an
// unreadable or negative max-age gives no lifetime at all. no-cache sets its flag but keeps the
// lifetime.
TEST(HTTPCacheRulesTest, ReadsFreshnessAndValidators) {
    const double t = 1.0e9;
    struct Row {
        std::map<std::string, std::string> headers;
        bool noStore, noCache;
        std::optional<double> freshUntil;
    };
    const Row rows[] = {
        {{}, false, false, std::nullopt},
        {{{"cache-control", "max-age=60"}}, false, false, t + 60},
        {{{"cache-control", "public, MAX-AGE=60"}, {"age", "10"}}, false, false, t + 50},
        {{{"cache-control", "no-store"}}, true, false, std::nullopt},
        {{{"cache-control", "no-cache, max-age=60"}}, false, true, t + 60},
        {{{"pragma", "no-cache"}}, false, true, std::nullopt},
        {{{"expires", "Sun, 09 Sep 2001 01:47:40 GMT"}, {"date", "Sun, 09 Sep 2001 01:46:40 GMT"}}, false, false,
         t + 60},
        {{{"expires", "0"}}, false, false, t},
        {{{"cache-control", "max-age=abc"}}, false, false, std::nullopt},
        {{{"cache-control", "max-age=-5"}}, false, false, std::nullopt},
    };
    for (const auto& row : rows) {
        const auto rules = zm::HTTPCacheRules::fromHeaders(row.headers, t);
        EXPECT_EQ(rules.noStore, row.noStore);
        EXPECT_EQ(rules.noCache, row.noCache);
        EXPECT_EQ(rules.freshUntil, row.freshUntil);
    }
    auto rules = zm::HTTPCacheRules::fromHeaders({{"etag", "\"x\""}, {"cache-control", "max-age=10"}}, t);
    EXPECT_TRUE(rules.hasValidator());
    EXPECT_TRUE(rules.isFresh(t + 9));
    // The end is exclusive: with max-age=10 the reply is fresh at t + 9 and stale at exactly t +
    // 10.
    EXPECT_FALSE(rules.isFresh(t + 10));
    EXPECT_EQ(zm::parseHTTPDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777.0);
    EXPECT_FALSE(zm::parseHTTPDate("yesterday-ish"));
}

}  // namespace
