/*
 * Checks how app pictures are found by name, encoded, decoded at double scale, resized and
 * combined. The tests paint small pictures with known pixels, so the size, scale and single pixels
 * of a result can be worked out beforehand. Sizes are in points, which are pixels divided by the
 * scale, and the tests count on a screen scale of 2. The lookup test writes its own resource
 * folder and points the bundle at it before asking for names.
 */
#include "media/iOSMacImage.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MediaFixtures.h"
#include "platform/foundation/NSBundle.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/ImageEncoder.h"
#include "platform/graphics/UIImage.h"
#include "tests/support/PaintedImage.h"

namespace {

using media::test::kBlue;
using media::test::kRed;
using platform::CGSize;
using platform::UIImage;

// Width and height are pixels, not points: 4 by 2 at scale 2 shows as 2 by 1. With one color
// throughout, resizing leaves the color alone and a single pixel can speak for the whole picture.
std::shared_ptr<UIImage> solidPicture(size_t width, size_t height, platform::CGPixel pixel, double scale = 1,
                               platform::UIImageOrientation orientation = platform::UIImageOrientation::Up) {
    return kestrin::test::paintedImage(width, height, [&](size_t, size_t) { return pixel; }, scale, orientation);
}

class iOSMacImageTest : public media::test::MediaTestCase {
protected:
    // Creates the parent folders first, so that a nested path such as images/Nested.png can be
    // written directly.
    void writePicture(const std::filesystem::path& path, size_t width, size_t height) {
        std::filesystem::create_directories(path.parent_path());
        media::test::writeBytes(path, *platform::ImageEncoder::png(*solidPicture(width, height, kRed)->cgImage()));
    }
};

TEST_F(iOSMacImageTest, FindsAppPicturesInTheResourcesAndTheirImagesFolder) {
    const auto resources = file("resources");
    writePicture(resources / "Top.png", 3, 3);
    writePicture(resources / "images" / "Nested.png", 5, 4);
    // The @2x in the file name means scale 2, so these 8 by 8 pixels are found under the plain
    // name Retina as 4 by 4 points.
    writePicture(resources / "images" / "Retina@2x.png", 8, 8);
    // This name exists in two places with different sizes, 7 here and 2 in the resources, so the
    // size found tells which place won.
    writePicture(resources / "images" / "Both.png", 7, 7);
    writePicture(resources / "Both.png", 2, 2);
    // Lies one level above the resources, so that ../Outside names a picture that exists and its
    // refusal is not just a missing file.
    writePicture(file("Outside.png"), 1, 1);
    platform::NSBundle::setResourcePath(resources);
    // A picture cached earlier under one of these names would be returned in place of the files
    // written here.
    UIImage::clearNamedImageCache();

    struct Case {
        std::string name;
        CGSize size;
    };
    const std::vector<Case> found = {
        {"Top", {3, 3}},
        {"Top.png", {3, 3}},
        {"Nested", {5, 4}},
        {"Nested.png", {5, 4}},
        {"Retina", {4, 4}},
        {"Both", {2, 2}},  // the resources themselves come first
    };
    for (const auto& c : found) {
        SCOPED_TRACE(c.name);
        auto image = iOSMacImage::imageNamed(c.name);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), c.size);
        // The platform caches named pictures.
        EXPECT_EQ(iOSMacImage::imageNamed(c.name), image);
    }
    // A name that holds a path is refused: images/Nested leads to a written file, yet only the
    // bare name Nested finds it.
    for (const std::string name : {"", "Missing", "images/Nested", "../Outside", "../../Outside.png", "/etc/passwd"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(iOSMacImage::imageNamed(name));
    }
}

TEST_F(iOSMacImageTest, FindsTheMasksOfTheApp) {
    for (const std::string name : {"WhiteBookMask"}) {
        SCOPED_TRACE(name);
        auto mask = iOSMacImage::imageNamed(name);
        ASSERT_TRUE(mask);
        EXPECT_TRUE(mask->cgImage());
    }
}

TEST_F(iOSMacImageTest, EncodesPictureBytes) {
    auto image = solidPicture(4, 2, kRed);
    auto png = iOSMacImage::imagePNGRepresentation(image);
    ASSERT_TRUE(png);
    auto header = platform::ImageDecoder::readHeader(*png);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->format, platform::ImageFormat::Png);
    EXPECT_EQ(header->width, 4u);
    auto jpeg = iOSMacImage::imageJPGRepresentation(image, 0.7);
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(platform::ImageDecoder::readHeader(*jpeg)->format, platform::ImageFormat::Jpeg);
    EXPECT_FALSE(iOSMacImage::imagePNGRepresentation(nullptr));
    EXPECT_FALSE(iOSMacImage::imageJPGRepresentation(nullptr, 0.5));

    // The same 4 by 2 pixels read at scale 2 become 2 by 1 points.
    auto decoded = iOSMacImage::imageRetinaDisplayWithData(*png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->scale(), 2);
    EXPECT_EQ(decoded->size(), (CGSize{2, 1}));
    // The text starts like a GIF but holds no picture: a known beginning alone must not give an
    // image.
    EXPECT_FALSE(iOSMacImage::imageRetinaDisplayWithData(platform::toBytes("GIF89a but not really")));
}

TEST_F(iOSMacImageTest, ResizesToExactlyTheSize) {
    // 4 x 2 pixels at scale 1 forced to 8 x 8: 8 x 8 pixels, read at the screen scale 2.
    auto resized = iOSMacImage::resizeImage(solidPicture(4, 2, kBlue), {8, 8});
    ASSERT_TRUE(resized);
    EXPECT_EQ(resized->cgImage()->width(), 8u);
    EXPECT_EQ(resized->cgImage()->height(), 8u);
    EXPECT_EQ(resized->scale(), 2);
    // 8 pixels at the result's scale 2 are 4 points, half the number that was asked for.
    EXPECT_EQ(resized->size(), (CGSize{4, 4}));
    EXPECT_EQ(resized->cgImage()->pixelAt(7, 7), kBlue);
    // A turned picture comes out upright, stretched to the size as shown.
    auto turned = iOSMacImage::resizeImage(solidPicture(4, 2, kRed, 2, platform::UIImageOrientation::Right), {10, 6});
    ASSERT_TRUE(turned);
    // The turn is drawn into the pixels, so the orientation has to go back to Up; if it stayed
    // Right, the picture would be turned twice.
    EXPECT_EQ(turned->imageOrientation(), platform::UIImageOrientation::Up);
    // The asked size is multiplied by the source's own scale: 10 by 6 at scale 2 gives 20 by 12
    // pixels, while the scale 1 picture above got 8 by 8.
    EXPECT_EQ(turned->cgImage()->width(), 20u);
    EXPECT_EQ(turned->cgImage()->height(), 12u);
    EXPECT_FALSE(iOSMacImage::resizeImage(nullptr, {8, 8}));
    EXPECT_FALSE(iOSMacImage::resizeImage(solidPicture(4, 2, kRed), {0, 8}));
    // This would take 1e18 pixels, and the answer is no image, just as for a side of zero.
    EXPECT_FALSE(iOSMacImage::resizeImage(solidPicture(4, 2, kRed), {1e9, 1e9}));
}

TEST_F(iOSMacImageTest, CombinesTheSecondStretchedOverTheFirstAtTheScreenScale) {
    auto first = solidPicture(4, 4, kRed);
    // The two pictures do not count alike: without the first there is no result, without the
    // second the first comes back as the same object.
    EXPECT_FALSE(iOSMacImage::combineImage(nullptr, first));
    EXPECT_EQ(iOSMacImage::combineImage(first, nullptr), first);
    // Left half blue, right half clear: stretched over the first, which shows on the right.
    auto top = kestrin::test::paintedImage(2, 1, [](size_t x, size_t) {
        return x == 0 ? kBlue : platform::CGPixel{0, 0, 0, 0};
    });
    auto combined = iOSMacImage::combineImage(first, top);
    ASSERT_TRUE(combined);
    EXPECT_EQ(combined->size(), (CGSize{4, 4}));
    EXPECT_EQ(combined->scale(), 2);
    // 4 points at scale 2 are 8 pixels, so the top picture's blue pixel covers columns 0 to 3 and
    // its clear one 4 to 7. Columns 1 and 6 lie away from the seam, where smoothing could mix the
    // colors.
    EXPECT_EQ(combined->cgImage()->width(), 8u);
    EXPECT_EQ(combined->cgImage()->pixelAt(1, 4), kBlue);
    EXPECT_EQ(combined->cgImage()->pixelAt(6, 4), kRed);
}

}  // namespace
