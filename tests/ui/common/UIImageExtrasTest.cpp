/*
 * Checks the Extras picture helpers: view captures, masks, card and category artwork, thumbnails
 * and scaling. The tests paint sources whose halves differ in colour, call one helper and then
 * look at size, scale and a few pixels, chosen away from colour edges where blending could blur
 * the answer. Painted sources have scale 1 unless a test says otherwise, while many results have
 * the screen scale of 2, so sample positions are often twice the point position. Named artwork
 * comes from useTestMasks of the fixture and has to be set before a helper looks it up. A helper
 * that cannot work returns null.
 */
#include "ui/common/UIImage+Extras.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "platform/foundation/DeviceProfile.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/ImageEncoder.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIView.h"
#include "tests/media/MediaFixtures.h"
#include "tests/support/PaintedImage.h"

namespace {

using media::test::kBlack;
using media::test::kBlue;
using media::test::kClear;
using media::test::kGreen;
using media::test::kRed;
using media::test::kWhite;
using media::test::pixelNear;
using platform::CGPixel;
using platform::CGRect;
using platform::CGSize;
using platform::UIColor;
using platform::UIImage;

using kestrin::test::paintedImage;

std::shared_ptr<UIImage> solid(size_t width, size_t height, CGPixel pixel) {
    return paintedImage(width, height, [pixel](size_t, size_t) { return pixel; });
}

// Left half one colour, right half another.
std::shared_ptr<UIImage> halves(size_t width, size_t height, CGPixel left, CGPixel right) {
    // Whole-number division: with an odd width the extra column goes to the right half.
    return paintedImage(width, height, [=](size_t x, size_t) { return x < width / 2 ? left : right; });
}

// There is no null check here, so a test has to assert the image before it samples.
CGPixel extrasPixelAt(const std::shared_ptr<UIImage>& image, size_t x, size_t y) {
    return image->cgImage()->pixelAt(x, y);
}

// A missing image or bitmap counts as 0 x 0, so a failed helper shows up as a wrong size and not
// as a crash.
std::pair<size_t, size_t> pixelSize(const std::shared_ptr<UIImage>& image) {
    auto bitmap = image ? image->cgImage() : nullptr;
    return bitmap ? std::make_pair(bitmap->width(), bitmap->height()) : std::make_pair(size_t(0), size_t(0));
}

class UIImageExtrasTest : public media::test::MediaTestCase {};

// A 20 x 10 point view, clear, with a red square on its left half.
std::shared_ptr<platform::UIView> halfRedView() {
    auto view = std::make_shared<platform::UIView>(CGRect{{0, 0}, {20, 10}});
    auto square = std::make_shared<platform::UIView>(CGRect{{0, 0}, {10, 10}});
    square->setBackgroundColor(UIColor::redColor());
    view->addSubview(square);
    return view;
}

TEST_F(UIImageExtrasTest, CapturesKeepTheViewsTransparencyAtTheScale) {
    auto view = halfRedView();
    struct Case {
        std::shared_ptr<UIImage> image;
        double scale;
    };
    // A scale of 0 stands for the screen's own, as in UIKit's image contexts, so the third row
    // expects 2. The last row is fixed at 1 whatever the screen has.
    const std::vector<Case> cases = {
        {Extras::captureView(view), 2},
        {Extras::captureViewWithScale(view, 3), 3},
        {Extras::captureViewWithScale(view, 0), 2},
        {Extras::captureViewWithoutRetinaDisplay(view), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        ASSERT_TRUE(c.image);
        EXPECT_EQ(c.image->size(), (CGSize{20, 10}));
        EXPECT_EQ(c.image->scale(), c.scale);
        EXPECT_EQ(pixelSize(c.image), std::make_pair(size_t(20 * c.scale), size_t(10 * c.scale)));
        // Points (5, 5) and (15, 5) are the middles of the red and the clear half; multiplying by
        // the scale finds the same places in each bitmap.
        EXPECT_EQ(extrasPixelAt(c.image, size_t(5 * c.scale), size_t(5 * c.scale)), kRed);
        EXPECT_EQ(extrasPixelAt(c.image, size_t(15 * c.scale), size_t(5 * c.scale)), kClear);
    }
    EXPECT_FALSE(Extras::captureView(nullptr));
    // A view made without a frame has no area, so there is nothing to capture.
    EXPECT_FALSE(Extras::captureView(std::make_shared<platform::UIView>()));
}

TEST_F(UIImageExtrasTest, CapturesAViewsBackground) {
    auto view = std::make_shared<platform::UIView>(CGRect{{0, 0}, {3, 2}});
    view->setBackgroundColor(UIColor::redColor());
    auto image = Extras::captureView(view);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (CGSize{3, 2}));
    // The bitmap is 6 x 4 pixels, so (5, 3) is its last pixel: the background has to reach the far
    // corner.
    EXPECT_EQ(image->cgImage()->pixelAt(5, 3), kRed);
}

TEST_F(UIImageExtrasTest, CapturedRectanglesAreOpaqueCutsAtTheScale) {
    auto view = halfRedView();
    auto cut = Extras::captureRect({{5, 0}, {10, 10}}, view);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->scale(), 2);
    EXPECT_EQ(cut->imageOrientation(), platform::UIImageOrientation::Up);
    EXPECT_EQ(pixelSize(cut), std::make_pair(size_t(20), size_t(20)));
    // The cut starts at point 5 and the red square ends at 10, so the first 5 points, pixels 0 to
    // 9 of 20, are red and the rest comes from the clear half.
    EXPECT_EQ(extrasPixelAt(cut, 5, 10), kRed);
    // No transparency: the clear half comes out opaque.
    EXPECT_EQ(extrasPixelAt(cut, 15, 10).alpha, 255);

    // This rectangle lies wholly in the clear half, so its opaque pixel cannot come from the red
    // square.
    auto single = Extras::captureRectInViewWithScale({{10, 0}, {10, 10}}, view, 1);
    ASSERT_TRUE(single);
    EXPECT_EQ(pixelSize(single), std::make_pair(size_t(10), size_t(10)));
    EXPECT_EQ(extrasPixelAt(single, 5, 5).alpha, 255);

    EXPECT_FALSE(Extras::captureRect({{0, 0}, {10, 10}}, nullptr));
    // A rectangle that misses the view gives no image, not an empty one.
    EXPECT_FALSE(Extras::captureRect({{100, 100}, {10, 10}}, view));
}

TEST_F(UIImageExtrasTest, TemplatesArePaintedInTheColour) {
    // A shape: opaque left half, transparent right half.
    auto shape = halves(4, 4, kBlack, kClear);
    auto tinted = Extras::imageWithTemplate(shape, UIColor::greenColor());
    ASSERT_TRUE(tinted);
    EXPECT_EQ(tinted->size(), (CGSize{4, 4}));
    // The 4 x 4 point result is 8 pixels wide at scale 2, so columns 1 and 6 fall in the left and
    // right half. The black of the shape is gone: only its alpha counts.
    EXPECT_EQ(extrasPixelAt(tinted, 1, 4), kGreen);
    EXPECT_EQ(extrasPixelAt(tinted, 6, 4), kClear);
    EXPECT_FALSE(Extras::imageWithTemplate(nullptr, UIColor::greenColor()));
    EXPECT_FALSE(Extras::imageWithTemplateName("NoSuchPicture", UIColor::greenColor()));
}

TEST_F(UIImageExtrasTest, MasksShowWhereDarkAndHideWhereLight) {
    // Scale 2 and orientation Down differ from the defaults, so the checks below notice a helper
    // that builds its result without carrying them over.
    auto picture = paintedImage(10, 10, [](size_t, size_t) { return kRed; }, 2, platform::UIImageOrientation::Down);
    // A mask of another size is stretched over the picture.
    auto mask = halves(4, 2, kBlack, kWhite);
    auto masked = Extras::maskImage(picture, mask);
    ASSERT_TRUE(masked);
    EXPECT_EQ(masked->scale(), 2);
    EXPECT_EQ(masked->imageOrientation(), platform::UIImageOrientation::Down);
    // Pixels are read from the stored bitmap, and the mask lies over it in stored order: its black
    // left half keeps column 2 and its white right half clears column 8.
    EXPECT_EQ(extrasPixelAt(masked, 2, 5), kRed);
    EXPECT_EQ(extrasPixelAt(masked, 8, 5).alpha, 0);
    // Mask artwork with transparency hides where it is transparent.
    auto cutOut = Extras::maskImage(picture, halves(4, 2, kBlack, kClear));
    ASSERT_TRUE(cutOut);
    EXPECT_EQ(extrasPixelAt(cutOut, 2, 5), kRed);
    EXPECT_EQ(extrasPixelAt(cutOut, 8, 5).alpha, 0);
    EXPECT_FALSE(Extras::maskImage(nullptr, mask));
    EXPECT_FALSE(Extras::maskImage(picture, nullptr));
}

TEST_F(UIImageExtrasTest, CombinesTheSecondStretchedOverTheFirst) {
    auto first = solid(10, 10, kRed);
    EXPECT_FALSE(Extras::combineImage(nullptr, first));
    // Without a second picture the first comes back as the same object, whereas a missing first
    // gives nothing.
    EXPECT_EQ(Extras::combineImage(first, nullptr), first);
    // A second picture of another size covers the first entirely.
    auto combined = Extras::combineImage(first, halves(2, 1, kBlue, kGreen));
    ASSERT_TRUE(combined);
    EXPECT_EQ(combined->size(), (CGSize{10, 10}));
    EXPECT_EQ(pixelSize(combined), std::make_pair(size_t(20), size_t(20)));
    // The two pixels of the second picture are stretched to 10 points each way. Columns 2 and 18
    // of 20 stay clear of the middle, where blue and green may blend.
    EXPECT_EQ(extrasPixelAt(combined, 2, 10), kBlue);
    EXPECT_EQ(extrasPixelAt(combined, 18, 10), kGreen);
}

TEST_F(UIImageExtrasTest, CardImagesAreMaskedAndTopped) {
    // Both names have to exist before the calls below. The artwork is dark inside a light frame,
    // and as a mask dark shows: the card keeps its centre and loses its rim.
    useTestMasks({"CardMask", "Top"}, 10, 10, 2);
    auto picture = solid(10, 10, kRed);
    auto card = Extras::generateCardImageFrom(picture, UIColor::blueColor(), "CardMask", std::nullopt);
    ASSERT_TRUE(card);
    EXPECT_EQ(extrasPixelAt(card, 5, 5), kRed);
    EXPECT_EQ(extrasPixelAt(card, 0, 0).alpha, 0);
    // The top layer (black inside a white frame) lies over the masked picture.
    auto topped = Extras::generateCardImageFrom(picture, UIColor::blueColor(), "CardMask", "Top");
    ASSERT_TRUE(topped);
    EXPECT_EQ(extrasPixelAt(topped, 10, 10), kBlack);
    // The rim is transparent in the masked card, so white here can come only from the top layer.
    EXPECT_EQ(extrasPixelAt(topped, 1, 1), kWhite);
    // Without its mask a card is not made at all, rather than returned uncut.
    EXPECT_FALSE(Extras::generateCardImageFrom(picture, UIColor::blueColor(), "NoSuchMask", std::nullopt));
}

TEST_F(UIImageExtrasTest, PictureThumbnailsAreAspectFilled) {
    // 40 x 20, red | blue: a square thumbnail keeps the middle.
    auto thumbnail = Extras::generateThumbnailForPicture(halves(40, 20, kRed, kBlue), {20, 20});
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->size(), (CGSize{20, 20}));
    EXPECT_EQ(pixelSize(thumbnail), std::make_pair(size_t(40), size_t(40)));
    // At 20 points high the picture is 40 wide and the cut keeps 10 to 30, so the colour edge at
    // 20 stays in the middle. Pixel 10 is point 5 of the thumbnail and 15 of the picture, on the
    // red side; pixel 30 is 25, on the blue side.
    EXPECT_EQ(extrasPixelAt(thumbnail, 10, 20), kRed);
    EXPECT_EQ(extrasPixelAt(thumbnail, 30, 20), kBlue);
    // No picture: a blank, transparent thumbnail of the size.
    auto blank = Extras::generateThumbnailForPicture(nullptr, {20, 10});
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->size(), (CGSize{20, 10}));
    EXPECT_EQ(extrasPixelAt(blank, 10, 10), kClear);
    // A size with a zero side is refused even when there is a picture.
    EXPECT_FALSE(Extras::generateThumbnailForPicture(thumbnail, {0, 10}));
}

// A black PNG (grey, one bit a pixel) of that size, its rows deflated: a
// picture of 8000 x 8000 pixels fits in a few kilobytes.
platform::Bytes blackPng(uint32_t width, uint32_t height) {
    // One filter byte leads each row, and the bits are rounded up to whole bytes: 8000 pixels take
    // 1 + 1000 bytes, 400 take 1 + 50.
    const size_t rowBytes = 1 + (width + 7) / 8;
    // Zero serves both purposes: as filter byte it means no filtering, and as grey bits it means
    // black. For 8000 x 8000 that is 8,008,000 equal bytes, which deflate shrinks about a
    // thousandfold.
    const std::string rows(rowBytes * height, '\0');
    // compress2 reads this as the room available and writes back the length used, so the buffer
    // starts at the worst case and is cut down afterwards.
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    platform::Bytes packed(packedSize);
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
    EXPECT_EQ(compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(rows.data()),
                        static_cast<uLong>(rows.size()), 9),
              Z_OK);
    packed.resize(packedSize);
    platform::Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // PNG stores its numbers with the highest byte first. The shift is signed, so the loop can end
    // by going below zero.
    const auto be32 = [](platform::Bytes& out, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
    };
    // The length counts the body alone, while the checksum covers type and body together; that is
    // why the two are joined in one buffer first.
    const auto chunk = [&](const char* type, const platform::Bytes& body) {
        be32(png, static_cast<uint32_t>(body.size()));
        platform::Bytes typed(type, type + 4);
        typed.insert(typed.end(), body.begin(), body.end());
        png.insert(png.end(), typed.begin(), typed.end());
        be32(png, static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
    };
    platform::Bytes header;
    be32(header, width);
    be32(header, height);
    // One bit per pixel and colour type 0, grey; the zeros after that choose the standard
    // compression and filter methods and no interlacing.
    header.insert(header.end(), {1, 0, 0, 0, 0});
    chunk("IHDR", header);
    chunk("IDAT", packed);
    chunk("IEND", {});
    return png;
}

TEST_F(UIImageExtrasTest, APictureDeclaringMorePixelsThanThumbnailsNeedGivesNone) {
    // 64 million pixels (256 MiB decoded) in a few kilobytes.
    const auto huge = blackPng(8000, 8000);
    ASSERT_LT(huge.size(), 64u * 1024);
    auto picture = UIImage::imageWithData(huge, 1);
    // The picture object itself is created, so the refusals below come from the helpers and not
    // from the loader.
    ASSERT_TRUE(picture);
    EXPECT_FALSE(Extras::thumbnailSourceImage(picture));
    EXPECT_FALSE(Extras::generateThumbnailForPicture(picture, {100, 100}));
    EXPECT_FALSE(Extras::prepareImageForCard(picture));

    // Within the bound the same kind of picture gives both.
    auto small = UIImage::imageWithData(blackPng(400, 300), 1);
    ASSERT_TRUE(small);
    auto thumbnail = Extras::generateThumbnailForPicture(small, {20, 20});
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(extrasPixelAt(thumbnail, 20, 20), kBlack);
    EXPECT_TRUE(Extras::prepareImageForCard(small));
}

TEST_F(UIImageExtrasTest, CardPicturesHaveTheSizeOfTheIdiom) {
    struct Case {
        platform::DeviceProfile::Idiom idiom;
        CGSize points;
    };
    for (const auto& c : std::vector<Case>{{platform::DeviceProfile::Idiom::Phone, {260, 180}},
                                           {platform::DeviceProfile::Idiom::Pad, {382.2, 264.6}}}) {
        platform::DeviceProfile profile;
        profile.idiom = c.idiom;
        // The profile is shared state that decides the card size, so it has to be set before the
        // card is prepared.
        platform::DeviceProfile::setCurrent(profile);
        auto card = Extras::prepareImageForCard(halves(40, 20, kRed, kBlue));
        ASSERT_TRUE(card);
        EXPECT_EQ(card->scale(), 2);
        // Bitmaps have whole pixels: within half a point.
        EXPECT_NEAR(card->size().width, c.points.width, 0.5);
        EXPECT_NEAR(card->size().height, c.points.height, 0.5);
        // Aspect fit: the picture's colours at the middle row, margins clear.
        const auto [w, h] = pixelSize(card);
        EXPECT_EQ(extrasPixelAt(card, w / 4, h / 2), kRed);
        EXPECT_EQ(extrasPixelAt(card, w * 3 / 4, h / 2), kBlue);
        // A 2 to 1 picture fitted to a width of 260 is 130 high, which leaves 25 clear points
        // above and below it in 180. Row 1 is well inside that margin.
        EXPECT_EQ(extrasPixelAt(card, w / 2, 1), kClear);
    }
}

TEST_F(UIImageExtrasTest, CategoryPicturesAreRoundedSquaresWithAMargin) {
    // The source is twice as high as wide, so a square result shows that its shape does not depend
    // on the picture's.
    auto category = Extras::prepareImageForCategory(solid(30, 60, kRed));
    ASSERT_TRUE(category);
    // 42 s points at scale s = 2.
    EXPECT_EQ(category->size(), (CGSize{84, 84}));
    EXPECT_EQ(pixelSize(category), std::make_pair(size_t(168), size_t(168)));
    EXPECT_EQ(extrasPixelAt(category, 84, 84), kRed);
    // At the middle row pixel 10 is clear and pixel 40 is red, so the square's left side lies
    // between them.
    EXPECT_EQ(extrasPixelAt(category, 10, 84), kClear);   // the margin
    EXPECT_EQ(extrasPixelAt(category, 21, 21), kClear);   // a rounded corner
    EXPECT_EQ(extrasPixelAt(category, 40, 84), kRed);     // the straight side
}

TEST_F(UIImageExtrasTest, RoundCornersCutQuarterEllipses) {
    EXPECT_FALSE(Extras::makeRoundCornerImage(nullptr, 5, 5));
    auto picture = solid(40, 20, kRed);
    // One zero radius is enough to leave the corners square.
    auto square = Extras::makeRoundCornerImage(picture, 0, 5);
    ASSERT_TRUE(square);
    EXPECT_EQ(square->size(), (CGSize{40, 20}));
    EXPECT_EQ(extrasPixelAt(square, 0, 0), kRed);
    auto rounded = Extras::makeRoundCornerImage(picture, 10, 5);
    ASSERT_TRUE(rounded);
    EXPECT_EQ(rounded->size(), (CGSize{40, 20}));
    EXPECT_EQ(rounded->scale(), 2);
    // 40 x 20 points are 80 x 40 pixels here, so these are the outermost pixel of each corner.
    for (const auto& [x, y] : std::vector<std::pair<size_t, size_t>>{{0, 0}, {79, 0}, {0, 39}, {79, 39}})
        EXPECT_EQ(extrasPixelAt(rounded, x, y).alpha, 0) << x << "," << y;
    EXPECT_EQ(extrasPixelAt(rounded, 40, 20), kRed);
    // The corner is 10 points wide and 5 high: the top edge is full past 10 points.
    EXPECT_EQ(extrasPixelAt(rounded, 40, 0), kRed);
    // Row 20 is point 10 of the left side, past the corner's height of 5.
    EXPECT_EQ(extrasPixelAt(rounded, 0, 20), kRed);
}

TEST_F(UIImageExtrasTest, PictureBytesDecodeAtTheScreenScale) {
    const auto png = platform::ImageEncoder::png(*solid(4, 2, kRed)->cgImage());
    ASSERT_TRUE(png);
    auto image = Extras::imageRetinaDisplayWithData(*png);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), 2);
    // The 4 x 2 pixels of the file are read as pixels of a scale 2 screen, so they measure half as
    // much in points.
    EXPECT_EQ(image->size(), (CGSize{2, 1}));
    EXPECT_FALSE(Extras::imageRetinaDisplayWithData(platform::toBytes("no picture")));
    EXPECT_FALSE(Extras::imageRetinaDisplayWithData({}));
}

TEST_F(UIImageExtrasTest, SquaredRoundedThumbnailsUseTheCategoryArtwork) {
    auto thumbnail = Extras::createThumbnailSquaredRoundedForImage(solid(30, 30, kRed));
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->size(), (CGSize{42, 42}));
    EXPECT_EQ(pixelSize(thumbnail), std::make_pair(size_t(84), size_t(84)));
    EXPECT_EQ(extrasPixelAt(thumbnail, 42, 42), kRed);
    EXPECT_EQ(extrasPixelAt(thumbnail, 0, 0).alpha, 0);  // cut by the mask
    // Setting other artwork takes the category mask away, so the same call now fails. It has to
    // come last, since the checks above need that mask.
    useTestMasks({"Other"}, 4, 4, 1);
    EXPECT_FALSE(Extras::createThumbnailSquaredRoundedForImage(solid(30, 30, kRed)));
}

TEST_F(UIImageExtrasTest, PNGMasksClipThePictureCoveringTheirSize) {
    useTestMasks({"Frame"}, 10, 10, 2);
    auto mask = UIImage::imageNamed("Frame", nullptr);
    ASSERT_TRUE(mask);
    // 40 x 20 red | blue covering 10 x 10: the middle, red on the left. A
    // clip mask of grey levels lets the light parts through: here the frame.
    auto masked = Extras::maskPNGImage(halves(40, 20, kRed, kBlue), mask);
    ASSERT_TRUE(masked);
    EXPECT_EQ(pixelSize(masked), std::make_pair(size_t(10), size_t(10)));
    EXPECT_EQ(masked->scale(), 2);
    // Covering 10 x 10 halves the picture to 20 x 10 and keeps columns 5 to 15, so the colour edge
    // falls on column 5. Columns 0 and 9 lie in the light frame and show; the dark centre is
    // hidden. This is the reverse of maskImage, where dark shows.
    EXPECT_EQ(extrasPixelAt(masked, 0, 5), kRed);
    EXPECT_EQ(extrasPixelAt(masked, 9, 5), kBlue);
    EXPECT_EQ(extrasPixelAt(masked, 5, 5).alpha, 0);
    EXPECT_FALSE(Extras::maskPNGImage(nullptr, mask));
    EXPECT_FALSE(Extras::maskPNGImage(masked, nullptr));
    EXPECT_TRUE(Extras::combinefile("Frame", "Frame"));
    // One missing name is enough for no result.
    EXPECT_FALSE(Extras::combinefile("Missing", "Frame"));
}

TEST_F(UIImageExtrasTest, ScalesByCoverAndByFit) {
    EXPECT_EQ(Extras::getBestInterpolationQualityForCurrentDevice(), platform::CGInterpolationQuality::High);
    auto picture = halves(40, 20, kRed, kBlue);
    // Cover: the middle square, at the picture's scale.
    auto cropped = Extras::imageByScalingAndCroppingForSize(picture, {20, 20});
    ASSERT_TRUE(cropped);
    // The two helpers differ in scale for the same target: covering keeps the picture's 1 and
    // gives 20 x 20 pixels, fitting uses the screen's 2 and gives 40 x 40.
    EXPECT_EQ(cropped->scale(), 1);
    EXPECT_EQ(pixelSize(cropped), std::make_pair(size_t(20), size_t(20)));
    EXPECT_EQ(extrasPixelAt(cropped, 2, 10), kRed);
    EXPECT_EQ(extrasPixelAt(cropped, 17, 10), kBlue);
    // Fit: the whole picture in a band across the middle, at the screen's scale.
    auto fitted = Extras::imageByScalingProportionallyToSize(picture, {20, 20});
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->scale(), 2);
    EXPECT_EQ(pixelSize(fitted), std::make_pair(size_t(40), size_t(40)));
    EXPECT_EQ(extrasPixelAt(fitted, 5, 20), kRed);
    EXPECT_EQ(extrasPixelAt(fitted, 35, 20), kBlue);
    // Fitted to a width of 20 the picture is 10 high, so the band takes pixel rows 10 to 29 of 40,
    // and row 2 lies above it.
    EXPECT_EQ(extrasPixelAt(fitted, 20, 2), kClear);
    EXPECT_FALSE(Extras::imageByScalingAndCroppingForSize(nullptr, {20, 20}));
    EXPECT_FALSE(Extras::imageByScalingProportionallyToSize(picture, {0, 20}));
}

}  // namespace
