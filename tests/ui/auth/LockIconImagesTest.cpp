/*
 * Checks that padlock pictures have the pixel size the screen's scale asks for, come out the same
 * when asked for twice, and differ by state, colour and size. The scale is changed through the
 * current device profile, which other code reads too, so the fixture saves that profile when it is
 * made and puts it back after the test.
 */
#include "ui/auth/LockIconImages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <vector>

#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"
#include "platform/foundation/DeviceProfile.h"

namespace kestrin::test {
namespace {

// The pixels of a picture, row after row.
std::vector<uint8_t> pixelsOf(const platform::UIImage& image) {
    const auto pixels = image.cgImage();
    // Two pictures without pixels would both give an empty vector and compare equal, so the first
    // loop asserts that there are pixels before it compares.
    if (!pixels) return {};
    const uint8_t* bytes = pixels->data();
    return {bytes, bytes + pixels->bytesPerRow() * pixels->height()};
}

// The screen's profile put back after the test.
class LockIconImagesTest : public ::testing::Test {
protected:
    void TearDown() override { platform::DeviceProfile::setCurrent(saved_); }

    static void useScale(double scale) {
        // Works on a copy of the current profile, so the scale is the one value that changes.
        platform::DeviceProfile profile = platform::DeviceProfile::current();
        profile.scale = scale;
        platform::DeviceProfile::setCurrent(profile);
    }

private:
    platform::DeviceProfile saved_ = platform::DeviceProfile::current();
};

TEST_F(LockIconImagesTest, APadlockAskedForAgainIsTheSamePictureAtTheScreensScale) {
    const std::vector<std::tuple<bool, platform::UIColor, double>> padlocks{
        {false, platform::UIColor::whiteColor(), 20},
        {true, platform::UIColor::whiteColor(), 20},
        {false, platform::UIColor::blackColor(), 20},
        {false, platform::UIColor(0.2, 0.4, 0.6, 0.8), 80},
    };
    for (const double scale : {2.0, 3.0}) {
        useScale(scale);
        for (const auto& [open, color, side] : padlocks) {
            SCOPED_TRACE(testing::Message() << "open " << open << " side " << side << " scale " << scale);
            const auto first = LockIconImages::lockImage(open, color, side);
            const auto again = LockIconImages::lockImage(open, color, side);
            ASSERT_TRUE(first && again);
            const auto pixels = first->cgImage();
            ASSERT_TRUE(pixels);
            // The side is in points and the bitmap in pixels: 20 at scale 3 gives 60, 80 at scale
            // 2 gives 160.
            EXPECT_EQ(pixels->width(), static_cast<size_t>(side * scale));
            EXPECT_EQ(first->scale(), scale);
            EXPECT_EQ(pixelsOf(*again), pixelsOf(*first));
        }
    }
    // Each padlock differs from the others.
    useScale(2.0);
    for (size_t i = 0; i < padlocks.size(); ++i) {
        // Starting after i gives six pairs from four padlocks. The first differs from the second
        // just in being closed, and from the third just in colour.
        for (size_t j = i + 1; j < padlocks.size(); ++j) {
            const auto& [openA, colorA, sideA] = padlocks[i];
            const auto& [openB, colorB, sideB] = padlocks[j];
            EXPECT_NE(pixelsOf(*LockIconImages::lockImage(openA, colorA, sideA)),
                      pixelsOf(*LockIconImages::lockImage(openB, colorB, sideB)));
        }
    }
}

}  // namespace
}  // namespace kestrin::test
