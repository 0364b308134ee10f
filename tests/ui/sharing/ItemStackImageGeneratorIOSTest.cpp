/*
 * Checks the pictures made from a stack of item previews: the composed image, the card views for
 * two and three items, and the base64 JPEG text. The previews are filled with one colour each, so
 * a single pixel tells which card covers a point. Sizes are given in points and depend on the main
 * screen's scale, which the composed image has to carry.
 */
#include "ui/sharing/ItemStackImageGeneratorIOS.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "platform/foundation/ByteCodec.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScreen.h"
#include "tests/support/PaintedImage.h"
#include "tests/ui/sharing/SharingScreenFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

using Images = std::vector<std::shared_ptr<platform::UIImage>>;

// An opaque preview of 392 by 247 pixels, the same numbers as the card size in the stack views.
std::shared_ptr<platform::UIImage> solid(uint8_t red, uint8_t green, uint8_t blue) {
    return paintedImage(392, 247, [=](size_t, size_t) { return platform::CGPixel{red, green, blue, 255}; });
}

class ItemStackImageGeneratorIOSTest : public SharingScreenTest {
protected:
    // Keeps the picture beside the screenshots, for a person to look at.
    static void keep(const std::shared_ptr<platform::UIImage>& image, const std::string& file) {
        const auto folder = screenshotsFolder() / "ui-sharing";
        fs::create_directories(folder);
        const auto png = platform::UIImagePNGRepresentation(image);
        // A fatal assertion returns only from the function it stands in, so a failure here is
        // recorded while the calling test goes on.
        ASSERT_TRUE(png);
        std::ofstream(folder / file, std::ios::binary).write(reinterpret_cast<const char*>(png->data()),
                                                              static_cast<std::streamsize>(png->size()));
    }
    // The colour at a point of the picture (points, at the picture's scale).
    static platform::CGPixel colourAt(const platform::UIImage& image, double x, double y) {
        // Points are multiplied by the scale and the fraction is cut off: at scale 2 the point
        // (70, 50) reads pixel (140, 100). For a picture of 140 by 100 points, x has to stay below
        // 140 and y below 100.
        return image.cgImage()->pixelAt(static_cast<size_t>(x * image.scale()), static_cast<size_t>(y * image.scale()));
    }
};

TEST_F(ItemStackImageGeneratorIOSTest, StacksOfOneToFourItemsAre140By100PointsWithTheFirstOnTop) {
    const auto red = solid(230, 30, 30), green = solid(30, 200, 30), blue = solid(30, 30, 230),
               grey = solid(128, 128, 128);
    // Red comes first in each case, so one check of the middle pixel serves for all the stack
    // sizes.
    const struct {
        const char* file;
        Images previews;
    } cases[] = {
        {"stack-1.png", {red}},
        {"stack-2.png", {red, green}},
        {"stack-3.png", {red, green, blue}},
        {"stack-4.png", {red, green, blue, grey}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto image = ItemStackImageGeneratorIOS::generateImageStackWithPreviews(c.previews);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), (platform::CGSize{140, 100}));
        EXPECT_EQ(image->scale(), platform::UIScreen::mainScreen()->scale());
        // The middle of the picture is the first item's, on top.
        EXPECT_GT(colourAt(*image, 70, 50).red, 200);
        keep(image, c.file);
    }
    // One item fills the whole picture, unturned: its corners are its own.
    auto single = ItemStackImageGeneratorIOS::generateImageStackWithPreviews({red});
    EXPECT_GT(colourAt(*single, 1, 1).red, 200);
    // Four items draw as the first three.
    auto three = ItemStackImageGeneratorIOS::generateImageStackWithPreviews({red, green, blue});
    auto four = ItemStackImageGeneratorIOS::generateImageStackWithPreviews({red, green, blue, grey});
    // PNG keeps pixels without loss, so equal bytes mean equal pictures and the grey fourth item
    // leaves no trace.
    EXPECT_EQ(platform::UIImagePNGRepresentation(three), platform::UIImagePNGRepresentation(four));
    // Without items there is no picture and no text, rather than a blank one, so callers have to
    // test the result before using it.
    EXPECT_FALSE(ItemStackImageGeneratorIOS::generateImageStackWithPreviews({}));
    EXPECT_FALSE(ItemStackImageGeneratorIOS::generateImageStackWihItemICs({}));
    EXPECT_FALSE(ItemStackImageGeneratorIOS::base64StackImageForItemICs({}));
}

TEST_F(ItemStackImageGeneratorIOSTest, TheStackViewsTurnTheLowerCards) {
    const double angle = 6.3 * M_PI / 180.0;
    const struct {
        std::shared_ptr<platform::UIView> view;
        // Listed in subview order, from the bottom card to the top one. The last angle is 0
        // because the top card lies straight.
        std::vector<double> angles;
    } cases[] = {
        {ItemStackImageGeneratorIOS::generateStackViewFor2Items(), {-angle, 0}},
        {ItemStackImageGeneratorIOS::generateStackViewFor3Items(), {angle, -angle, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.view->frame(), platform::CGRectMake(0, 0, 412, 287));
        ASSERT_EQ(c.view->subviews().size(), c.angles.size());
        for (size_t i = 0; i < c.angles.size(); ++i) {
            const auto& card = c.view->subviews()[i];
            EXPECT_TRUE(std::dynamic_pointer_cast<platform::UIImageView>(card));
            // The middle of the 412 by 287 frame: 412 / 2 = 206 and 287 / 2 = 143.5.
            EXPECT_EQ(card->center(), (platform::CGPoint{206, 143.5}));
            // The size is read from the bounds, because the frame of a turned view is the larger
            // box around it.
            EXPECT_EQ(card->bounds().size, (platform::CGSize{392, 247}));
            const auto t = card->transform();
            // In a pure rotation a is the cosine and b the sine of the angle, so atan2(b, a) gives
            // the angle back with its sign.
            EXPECT_NEAR(std::atan2(t.b, t.a), c.angles[i], 1e-9) << i;
        }
    }
}

TEST_F(ItemStackImageGeneratorIOSTest, TheBase64TextIsTheStacksJPEGOnOneLine) {
    const Images previews = {solid(10, 20, 30), solid(40, 50, 60)};
    const auto text = ItemStackImageGeneratorIOS::base64StackImageWithPreviews(previews);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find_first_of("\r\n"), std::string::npos);
    const auto decoded = platform::ByteCodec::base64Decode(*text);
    ASSERT_TRUE(decoded);
    // The scale has to be handed in to turn the JPEG's pixels into points. The 140 by 100 checked
    // below comes out only if the picture was encoded at the screen's scale.
    auto jpeg = platform::UIImage::imageWithData(*decoded, platform::UIScreen::mainScreen()->scale());
    ASSERT_TRUE(jpeg);
    EXPECT_EQ((*decoded)[0], 0xFF);  // a JPEG starts with its SOI marker
    EXPECT_EQ((*decoded)[1], 0xD8);
    EXPECT_EQ(jpeg->size(), (platform::CGSize{140, 100}));
}

}  // namespace
}  // namespace kestrin::test
