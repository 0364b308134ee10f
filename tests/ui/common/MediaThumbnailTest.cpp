// Thumbnails of PDF documents and videos, and video stills, as the item
// model asks for them.
#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"
#include "tests/media/MediaFixtures.h"
#include "ui/common/UIImage+Extras.h"

namespace {

using media::test::kBlue;
using media::test::kGreen;
using media::test::kRed;
using media::test::kWhite;
using media::test::PdfPage;
using media::test::pixelNear;
using platform::CGPixel;
using platform::CGSize;
using platform::UIImage;

// With red, blue and green this gives four different colours, one for each side of two pages, so
// swapped pages or mirrored halves would show.
constexpr CGPixel kYellow{255, 255, 0, 255};

// Takes a place in points and turns it into pixels with the image's own scale: at scale 2, (25,
// 50) reads pixel (50, 100). The cast drops fractions, so x 199.5 reads column 399, the last of
// 400. The point must not be negative and must lie inside the image.
CGPixel pixelAtPoint(const std::shared_ptr<UIImage>& image, double x, double y) {
    return image->cgImage()->pixelAt(size_t(x * image->scale()), size_t(y * image->scale()));
}

class MediaThumbnailTest : public media::test::MediaTestCase {};

TEST_F(MediaThumbnailTest, PDFThumbnailsAreAnOpenBook) {
    // Pages of 100 x 100 points fill each half of a 200 x 100 thumbnail.
    const PdfPage first{100, 100, kRed, kBlue};
    const PdfPage second{100, 100, kGreen, kYellow};
    struct Case {
        std::string name;
        std::vector<PdfPage> pages;
        // Named by the half of the book first and then by the side within it. The points checked,
        // x 25, 75, 125 and 175, are the middles of these four strips.
        CGPixel leftOfLeft, rightOfLeft, leftOfRight, rightOfRight;
    };
    // The pages after the second stay white, so a thumbnail made from the wrong pages would lack
    // the expected colours.
    std::vector<PdfPage> ten(10, PdfPage{100, 100, kWhite, kWhite});
    ten[0] = first;
    ten[1] = second;
    const std::vector<Case> cases = {
        {"one page: on the right, the left half white", {first}, kWhite, kWhite, kRed, kBlue},
        {"two pages side by side", {first, second}, kRed, kBlue, kGreen, kYellow},
        {"ten pages: the first two", ten, kRed, kBlue, kGreen, kYellow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The path is the same for all cases, so each document replaces the one before it. A
        // thumbnail remembered by path would show the earlier colours and fail.
        const auto path = file("book.pdf");
        ASSERT_TRUE(media::test::writePdf(path, c.pages));
        auto thumbnail = Extras::generateThumbnailForPDFFile(path, {200, 100});
        ASSERT_TRUE(thumbnail);
        EXPECT_EQ(thumbnail->size(), (CGSize{200, 100}));
        EXPECT_EQ(thumbnail->scale(), 2);
        EXPECT_TRUE(pixelNear(pixelAtPoint(thumbnail, 25, 50), c.leftOfLeft));
        EXPECT_TRUE(pixelNear(pixelAtPoint(thumbnail, 75, 50), c.rightOfLeft));
        EXPECT_TRUE(pixelNear(pixelAtPoint(thumbnail, 125, 50), c.leftOfRight));
        EXPECT_TRUE(pixelNear(pixelAtPoint(thumbnail, 175, 50), c.rightOfRight));
        // The book mask rounds the outer corners off.
        EXPECT_EQ(pixelAtPoint(thumbnail, 0, 0).alpha, 0);
        EXPECT_EQ(pixelAtPoint(thumbnail, 199.5, 99.5).alpha, 0);
    }
}

TEST_F(MediaThumbnailTest, PDFThumbnailsOfBadFilesAreNone) {
    const auto giant = file("giant.pdf");
    // The document is written without error, but its page is a million points on a side and has to
    // be turned down.
    ASSERT_TRUE(media::test::writePdf(giant, {{1e6, 1e6, kRed, kBlue}}));
    EXPECT_FALSE(Extras::generateThumbnailForPDFFile(giant, {200, 100}));

    const auto good = file("good.pdf");
    // One page with the fixture's default values. The refusals that follow are meant to come from
    // the requested size, once with no width and once far too large.
    ASSERT_TRUE(media::test::writePdf(good, {{}}));
    EXPECT_FALSE(Extras::generateThumbnailForPDFFile(good, {0, 100}));
    EXPECT_FALSE(Extras::generateThumbnailForPDFFile(good, {1e9, 1e9}));
    EXPECT_FALSE(Extras::generateThumbnailForPDFFile(file("missing.pdf"), {200, 100}));

    const auto garbage = file("garbage.pdf");
    // This file exists and has content, so it takes another path to failure than the missing one
    // above.
    media::test::writeBytes(garbage, platform::Bytes(1000, 0x25));
    EXPECT_FALSE(Extras::generateThumbnailForPDFFile(garbage, {200, 100}));

    // Without the book mask among the resources there is no thumbnail either.
    useTestMasks({"VideoMask"}, 10, 10, 1);
    EXPECT_FALSE(Extras::generateThumbnailForPDFFile(good, {200, 100}));
}

TEST_F(MediaThumbnailTest, VideoStillsCarryTheTracksRotation) {
    struct Case {
        std::optional<double> rotation;
        platform::UIImageOrientation orientation;
        // Size after turning: a quarter turn either way swaps 16 x 8 to 8 x 16, while a half turn
        // keeps it. An angle of 30 degrees is no quarter turn and counts as upright.
        CGSize points;
    };
    // 32 x 16 pixels at the screen scale 2.
    const std::vector<Case> cases = {
        {std::nullopt, platform::UIImageOrientation::Up, {16, 8}},
        {90, platform::UIImageOrientation::Right, {8, 16}},
        {-90, platform::UIImageOrientation::Left, {8, 16}},
        {180, platform::UIImageOrientation::Down, {16, 8}},
        {30, platform::UIImageOrientation::Up, {16, 8}},
    };
    for (const auto& c : cases) {
        // The trace shows -1 for a track without a rotation; no case uses that as a real angle.
        SCOPED_TRACE(c.rotation.value_or(-1));
        const auto path = file("turned.mp4");
        // Three frames at ten a second make the 0.3 s. Only the last one is blue, so falling back
        // to the first frame would be seen as red.
        ASSERT_TRUE(media::test::writeVideo(path, 32, 16, 10, {kRed, kRed, kBlue}, 5, c.rotation));
        auto still = Extras::generateStillImageForVideoFile(path, 10);
        ASSERT_TRUE(still);
        EXPECT_EQ(still->scale(), 2);
        // The rotation travels as an orientation beside the pixels, which stay 32 x 16 as stored.
        // That is why the centre is read at (16, 8) in all cases, also where the size in points is
        // swapped.
        EXPECT_EQ(still->imageOrientation(), c.orientation);
        EXPECT_EQ(still->size(), c.points);
        // 10 s of a 0.3 s video: its last frame.
        EXPECT_TRUE(pixelNear(still->cgImage()->pixelAt(16, 8), kBlue));
    }
    const auto garbage = file("garbage.mp4");
    media::test::writeBytes(garbage, platform::Bytes(1000, 0x00));
    EXPECT_FALSE(Extras::generateStillImageForVideoFile(garbage, 0));
    EXPECT_FALSE(Extras::generateStillImageForVideoFile(file("missing.mp4"), 0));
}

TEST_F(MediaThumbnailTest, VideoThumbnailsFillTheVideoMask) {
    useTestMasks({"VideoMask"}, 60, 40, 5);
    const auto path = file("clip.mp4");
    ASSERT_TRUE(media::test::writeVideo(path, 64, 48, 10, {kRed, kGreen}));
    // The second frame starts at 0.1 s, so the still is green. Green in the thumbnail then shows
    // that the requested moment was used and not the opening red frame.
    auto still = Extras::generateStillImageForVideoFile(path, 0.1);
    ASSERT_TRUE(still);
    auto thumbnail = Extras::generateThumbnailWithStillImage(still);
    ASSERT_TRUE(thumbnail);
    // The mask's size (60 x 40 pixels read at scale 1), at the screen scale.
    EXPECT_EQ(thumbnail->size(), (CGSize{60, 40}));
    EXPECT_EQ(thumbnail->scale(), 2);
    // The middle of 60 x 40, well inside the mask, where the still must show through.
    EXPECT_TRUE(pixelNear(pixelAtPoint(thumbnail, 30, 20), kGreen));
    EXPECT_EQ(pixelAtPoint(thumbnail, 1, 1).alpha, 0);
    // No still: the empty frame under the mask.
    auto empty = Extras::generateThumbnailWithStillImage(nullptr);
    ASSERT_TRUE(empty);
    // The middle is where a still would be seen. A clear pixel there shows that nothing was drawn
    // in its place, although a thumbnail was returned.
    EXPECT_EQ(pixelAtPoint(empty, 30, 20).alpha, 0);
}

TEST_F(MediaThumbnailTest, VideoThumbnailsTakeTheSizeOfTheAppsVideoMask) {
    // Read from the app's resources, with no test masks set, so the expected size follows the real
    // picture.
    auto mask = UIImage::imageNamed("VideoMask");
    ASSERT_TRUE(mask);
    const auto path = file("clip.mp4");
    ASSERT_TRUE(media::test::writeVideo(path, 64, 48, 10, {kBlue}));
    auto thumbnail = Extras::generateThumbnailWithStillImage(Extras::generateStillImageForVideoFile(path, 0));
    ASSERT_TRUE(thumbnail);
    // Fractions of a point are dropped: a mask 60.5 points wide would give a thumbnail of 60.
    EXPECT_EQ(thumbnail->size(), (CGSize{std::trunc(mask->size().width), std::trunc(mask->size().height)}));
    EXPECT_TRUE(pixelNear(pixelAtPoint(thumbnail, thumbnail->size().width / 2, thumbnail->size().height / 2), kBlue));
    // The frame's rounded corners cut the still.
    EXPECT_EQ(pixelAtPoint(thumbnail, 0, 0).alpha, 0);
}

TEST_F(MediaThumbnailTest, VideoThumbnailsNeedTheVideoMask) {
    // Supplies a mask under another name only, so the lookup of the video mask fails. The still
    // itself is a valid image and cannot be the reason for the refusal.
    useTestMasks({"WhiteBookMask"}, 10, 10, 1);
    EXPECT_FALSE(Extras::generateThumbnailWithStillImage(UIImage::imageWithSize({10, 10})));
}

TEST_F(MediaThumbnailTest, ThumbnailsAreMadeOnSeveralThreadsAtOnce) {
    // The thumbnail queue draws off the main thread; documents and videos of
    // different items may be drawn at the same time.
    const auto pdf = file("threads.pdf");
    const auto video = file("threads.mp4");
    ASSERT_TRUE(media::test::writePdf(pdf, {{100, 100, kRed, kBlue}, {100, 100, kGreen, kYellow}}));
    ASSERT_TRUE(media::test::writeVideo(video, 64, 48, 10, {kRed, kGreen, kBlue}));
    // Counted by the threads and compared on the main thread after they have ended, so no check
    // runs inside a thread. It is atomic because all of them raise it.
    std::atomic<int> made{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is copied because the loop goes on changing it. The rest is captured
        // by reference, which holds since the threads are joined before these variables go.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i) {
                // Threads 0 and 2 draw the document, 1 and 3 the video, so equal and different
                // kinds overlap. The last still is asked for at 0.4 s, past the end of the 0.3 s
                // video, and still has to be made.
                if (t % 2 == 0 ? bool(Extras::generateThumbnailForPDFFile(pdf, {200, 100}))
                               : bool(Extras::generateStillImageForVideoFile(video, 0.1 * i)))
                    ++made;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // Four threads with five rounds each: a single failed drawing leaves the count below 20.
    EXPECT_EQ(made.load(), 20);
}

}  // namespace
