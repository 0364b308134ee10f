/*
 * Checks that a still taken from a video shows the right frame, with its own time and the track's
 * orientation code. The fixture writes a short clip with one colour per frame, so the colour at
 * the centre of a still identifies the frame it came from. Later tests vary the track's rotation
 * and timing, then feed in unreadable, damaged and oversized files. Failure gives a still without
 * an image, and the error object tells why.
 */
#include "media/VideoStillDecoder.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MediaFixtures.h"
#include "platform/graphics/CGImage.h"

namespace {

using media::test::kBlack;
using media::test::kBlue;
using media::test::kGreen;
using media::test::kRed;
using media::test::kWhite;
using media::test::near;
using platform::CGPixel;

// Pixels are compared with a margin, so the frame colours must stay far apart. Yellow and orange,
// for instance, differ by 127 in green, well beyond the 30 allowed when a frame is looked up.
constexpr CGPixel kStillYellow{255, 255, 0, 255};
constexpr CGPixel kMagenta{255, 0, 255, 255};
constexpr CGPixel kCyan{0, 255, 255, 255};
constexpr CGPixel kGray{128, 128, 128, 255};
constexpr CGPixel kOrange{255, 128, 0, 255};

// Ten frames at 10 per second, one colour each, a key frame every fifth.
const std::vector<CGPixel> kFrames = {kRed, kGreen, kBlue, kStillYellow, kMagenta, kCyan, kWhite, kBlack, kGray, kOrange};

// The index of the frame colour the still shows, -1 for none.
int frameIndexOf(const VideoStill& still) {
    if (!still.image) return -1;
    // The centre is read because it is farthest from the borders, where scaling or padding would
    // show first.
    const CGPixel centre = still.image->pixelAt(still.image->width() / 2, still.image->height() / 2);
    for (size_t i = 0; i < kFrames.size(); ++i)
        if (near(centre, kFrames[i], 30)) return static_cast<int>(i);
    return -1;
}

class VideoStillDecoderTest : public media::test::MediaTestCase {
protected:
    void SetUp() override {
        MediaTestCase::SetUp();
        video_ = file("clip.mp4");
        // Frame i starts at i / 10 seconds, and frames 0 and 5 are the key frames. If the clip
        // cannot be written, the fatal failure here keeps the test body from running.
        ASSERT_TRUE(media::test::writeVideo(video_, 64, 48, 10, kFrames));
    }
    std::filesystem::path video_;
};

TEST_F(VideoStillDecoderTest, GivesTheFrameOnScreenAtTheTime) {
    struct Case {
        double seconds;
        int frame;
        double time;
    };
    // The expected frame is the last one that started at or before the time asked for: 0.75 gives
    // frame 7, which started at 0.7. Reaching it means starting at key frame 5 and decoding 6 and
    // 7. NaN has to be handled on its own, since it compares false with any limit; it counts as
    // the start, and infinity as the end.
    const std::vector<Case> cases = {
        {0, 0, 0},
        {0.25, 2, 0.2},  // between frames: the one started before
        {0.5, 5, 0.5},   // a key frame
        {0.75, 7, 0.7},  // decoded on from the key frame before it
        {0.95, 9, 0.9},
        {10, 9, 0.9},  // past the end: the last frame
        {-3, 0, 0},    // before the start: the first frame
        {std::numeric_limits<double>::quiet_NaN(), 0, 0},
        {std::numeric_limits<double>::infinity(), 9, 0.9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        platform::Error error;
        const auto still = VideoStillDecoder::copyFrameAtTime(video_, c.seconds, &error);
        ASSERT_TRUE(still.image) << error.localizedDescription();
        EXPECT_EQ(still.image->width(), 64u);
        EXPECT_EQ(still.image->height(), 48u);
        EXPECT_FALSE(still.image->hasAlpha());
        EXPECT_EQ(frameIndexOf(still), c.frame);
        // The time returned is the start of the frame, not the time asked for: 0.25 comes back as
        // 0.2.
        EXPECT_NEAR(still.time, c.time, 1e-6);
        EXPECT_EQ(still.orientation, 3);
    }
}

TEST_F(VideoStillDecoderTest, ReadsTheRotationOfTheTrack) {
    struct Case {
        std::optional<double> rotation;
        int code;
    };
    // FFmpeg's rotation 90 is the matrix (a, b) = (0, 1), transform angle 90:
    // the platform's portrait recording.
    const std::vector<Case> cases = {{std::nullopt, 3}, {90, 0}, {-90, 1}, {180, 2}, {0, 3}, {45, 99}};
    for (const auto& c : cases) {
        // The -1 is just a label in the trace for a track without rotation.
        SCOPED_TRACE(c.rotation.value_or(-1));
        const auto path = file("turned.mp4");
        // The frame is twice as wide as it is high, so a decoder that applied the rotation would
        // return a width of 16 and fail below.
        ASSERT_TRUE(media::test::writeVideo(path, 32, 16, 10, {kRed, kRed}, 5, c.rotation));
        // The orientation can be read without decoding a frame, and has to agree with the one
        // delivered with the still. No rotation and 0 share a code, while 45, not being a quarter
        // turn, gives 99.
        EXPECT_EQ(VideoStillDecoder::videoOrientation(path), c.code);
        const auto still = VideoStillDecoder::copyFrameAtTime(path, 0);
        ASSERT_TRUE(still.image);
        EXPECT_EQ(still.orientation, c.code);
        // The pixels stay as stored; the rotation is for whoever shows them.
        EXPECT_EQ(still.image->width(), 32u);
    }
}

TEST_F(VideoStillDecoderTest, FindsTheLastFrameWhenTheLengthEndsWhereItStarts) {
    // The seek lands past the frames the file keeps: the search starts over.
    const auto path = file("untimed.mp4");
    ASSERT_TRUE(media::test::writeVideo(path, 64, 48, 10, {kRed, kGreen, kBlue}, 5, std::nullopt, false));
    for (double seconds : {0.1, 0.2, 10.0}) {
        SCOPED_TRACE(seconds);
        platform::Error error;
        const auto still = VideoStillDecoder::copyFrameAtTime(path, seconds, &error);
        ASSERT_TRUE(still.image) << error.localizedDescription();
        // All three times end at the same frame, the second of the three written, because it is
        // the last one the file still yields.
        EXPECT_EQ(frameIndexOf(still), 1);
    }
}

TEST_F(VideoStillDecoderTest, FilesThatAreNoReadableVideoGiveNoFrame) {
    const auto bytes = media::test::readBytes(video_);
    ASSERT_GT(bytes.size(), 200u);
    struct Case {
        std::string name;
        platform::Bytes bytes;
    };
    // The files are named .mp4 whatever they hold. The playlist matters because a reader that
    // picks its format by content could follow it to the files it names; here it has to give no
    // frame.
    std::vector<Case> cases = {
        {"empty", {}},
        {"garbage", platform::Bytes(8192, 0xA5)},
        {"text", platform::toBytes("not a video at all\n")},
        {"a playlist naming other files", platform::toBytes("#EXTM3U\n#EXTINF:1,\nfile:///etc/passwd\n")},
        {"the first 100 bytes", platform::Bytes(bytes.begin(), bytes.begin() + 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = file("bad.mp4");
        media::test::writeBytes(path, c.bytes);
        platform::Error error;
        const auto still = VideoStillDecoder::copyFrameAtTime(path, 0.5, &error);
        EXPECT_FALSE(still.image);
        EXPECT_EQ(error.domain, VideoStillDecoderErrorDomain);
        // The code 99 thus stands for an unreadable file as well as for an odd rotation, so on its
        // own it does not tell the two apart.
        EXPECT_EQ(VideoStillDecoder::videoOrientation(path), 99);
    }
    platform::Error error;
    EXPECT_FALSE(VideoStillDecoder::copyFrameAtTime(file("missing.mp4"), 0, &error).image);
    EXPECT_EQ(error.code, long(VideoStillDecoderError::Unreadable));
}

TEST_F(VideoStillDecoderTest, DamagedVideosNeverCrashAndGiveWholeFramesOrNone) {
    const auto bytes = media::test::readBytes(video_);
    for (int tenth = 1; tenth < 10; ++tenth) {
        SCOPED_TRACE(tenth);
        const auto cut = file("cut.mp4");
        media::test::writeBytes(cut, platform::Bytes(bytes.begin(), bytes.begin() + bytes.size() * tenth / 10));
        auto flipped = bytes;
        // Changes up to 32 bytes from the point where the other file is cut, without changing the
        // length. Depending on the offset, this hits the container's tables or the frame data.
        for (size_t i = flipped.size() * tenth / 10; i < flipped.size() * tenth / 10 + 32 && i < flipped.size(); ++i)
            flipped[i] ^= 0x5A;
        const auto damaged = file("damaged.mp4");
        media::test::writeBytes(damaged, flipped);
        for (const auto& path : {cut, damaged}) {
            // The times cover the first frame, one that depends on earlier frames, and the search
            // for the end.
            for (double seconds : {0.0, 0.75, 10.0}) {
                const auto still = VideoStillDecoder::copyFrameAtTime(path, seconds);
                // Having no image is acceptable. An image that does come back must have the full
                // frame size.
                if (still.image) {
                    EXPECT_EQ(still.image->width(), 64u);
                    EXPECT_EQ(still.image->height(), 48u);
                }
            }
        }
    }
}

TEST_F(VideoStillDecoderTest, RefusesFramesOverTheSizeLimit) {
    const auto path = file("wide.mp4");
    // Just the width is over the limit; at 16 rows the frame has few pixels. The limit therefore
    // applies to each side and not merely to the area.
    ASSERT_TRUE(media::test::writeVideo(path, VideoStillDecoder::kMaxFrameSide + 16, 16, 10, {kRed}, 5, std::nullopt,
                                        true, true));
    platform::Error error;
    EXPECT_FALSE(VideoStillDecoder::copyFrameAtTime(path, 0, &error).image);
    EXPECT_EQ(error.code, long(VideoStillDecoderError::TooLarge));
}

}  // namespace
