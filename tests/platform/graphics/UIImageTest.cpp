/*
 * Takes bitmaps through encoding, decoding, cropping, masking, reducing and drawing, and checks
 * the sizes, pixels and errors that come out. Small helpers paint four-coloured pictures and
 * assemble PNG and EXIF bytes by hand, so that a test can declare sizes or orientations that an
 * encoder would not write. Exact comparison is kept for lossless paths, while JPEG and translucent
 * pixels get a tolerance. The image context, the device profile and the named-image cache outlive
 * a single call, so the code that changes them also ends, resets or clears them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <fstream>
#include <vector>

#include <unistd.h>

#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSBundle.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"

namespace {

using namespace platform;

// Opaque colours with channels at 0 or 255 are unchanged by premultiplying, which is why lossless
// tests can compare them exactly.
const CGPixel kImageRed{255, 0, 0, 255};
const CGPixel kGreen{0, 255, 0, 255};
const CGPixel kImageBlue{0, 0, 255, 255};
const CGPixel kWhite{255, 255, 255, 255};

// A bitmap whose four quadrants have the colours given (top left, top right,
// bottom left, bottom right).
std::shared_ptr<CGImage> quadrants(size_t w, size_t h, CGPixel tl, CGPixel tr, CGPixel bl, CGPixel br) {
    // Rows are packed from the top with four bytes a pixel and no padding, so pixel (x, y) starts
    // at byte (y * w + x) * 4.
    std::vector<uint8_t> rgba(w * h * 4);
    for (size_t y = 0; y < h; ++y) {
        for (size_t x = 0; x < w; ++x) {
            // The halves round down, so an odd side gives its middle row or column to the bottom
            // or right colour. In a 16 x 8 picture, x 0 to 7 is left and y 0 to 3 is top.
            const CGPixel p = y < h / 2 ? (x < w / 2 ? tl : tr) : (x < w / 2 ? bl : br);
            uint8_t* o = &rgba[(y * w + x) * 4];
            o[0] = p.red;
            o[1] = p.green;
            o[2] = p.blue;
            o[3] = p.alpha;
        }
    }
    return CGImage::createWithRGBA(w, h, rgba.data());
}

// The tolerance is inclusive and applies to each channel by itself, alpha too: with 1, a red of
// 254 matches 255, but a single channel off by 2 fails the whole pixel.
bool near(CGPixel a, CGPixel b, int tolerance) {
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance && std::abs(a.alpha - b.alpha) <= tolerance;
}

// Appends the most significant byte first, the order PNG uses for its lengths, sizes and checksums
// and zlib for its closing Adler-32. 1024 becomes 0, 0, 4, 0.
void be32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// The CRC-32 that PNG chunks carry, worked out bit by bit without a table. A wrong value would let
// a decoder reject the chunk for its checksum, and the tests would no longer reach the size checks
// they are about.
uint32_t crc(const Bytes& bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (uint8_t b : bytes) {
        c ^= b;
        // 0u - (c & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return c ^ 0xFFFFFFFFu;
}

// The length counts the body alone, while the checksum covers the type and the body; that is why
// the two are joined in `typed` first. An empty body, as IEND has, still writes a length of 0 and
// a checksum of its type. `type` must hold at least four characters.
void chunk(Bytes& png, const char* type, const Bytes& body) {
    be32(png, uint32_t(body.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    png.insert(png.end(), typed.begin(), typed.end());
    be32(png, crc(typed));
}

// Zlib data of zero bytes in one stored (uncompressed) block.
Bytes storedZeros(uint16_t count) {
    // The block's length goes low byte first and is followed by its complement: 1024 gives 00 04
    // FF FB. The count must stay below 65521, the Adler-32 modulus, because the checksum below
    // uses it unreduced.
    Bytes out = {0x78, 0x01, 0x01, uint8_t(count), uint8_t(count >> 8), uint8_t(~count), uint8_t(~count >> 8)};
    out.insert(out.end(), count, 0);
    be32(out, (uint32_t(count) << 16) | 1);  // Adler-32 of zeros: a = 1, b = count
    return out;
}

// A well-formed PNG that declares a size but holds a few bytes of pixel data.
Bytes pngDeclaring(uint32_t width, uint32_t height) {
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes header;
    be32(header, width);
    be32(header, height);
    // Eight bits a channel in RGBA, with no interlacing, so a row takes one filter byte and four
    // bytes a pixel.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    chunk(png, "IHDR", header);
    // The amount of data is the same whatever size is declared. It would fill 20 x 10, which takes
    // 10 * (1 + 80) = 810 bytes, but not 16 x 16, which takes 16 * (1 + 64) = 1040.
    chunk(png, "IDAT", storedZeros(1024));
    chunk(png, "IEND", {});
    return png;
}

// An EXIF block holding only an orientation, put right after the JPEG's start marker.
Bytes withExifOrientation(const Bytes& jpeg, int orientation) {
    // The length, 34, counts itself and what follows but not the two marker bytes, so it must
    // change with the block: 36 bytes in all, less 2. The orientation is the low byte of a
    // big-endian 16-bit value.
    const Bytes exif = {0xFF, 0xE1, 0x00, 34,   'E',  'x',  'i',  'f',  0,    0,    'M',  'M',
                        0x00, 0x2A, 0x00, 0x00, 0x00, 0x08, 0x00, 0x01, 0x01, 0x12, 0x00, 0x03,
                        0x00, 0x00, 0x00, 0x01, 0x00, uint8_t(orientation), 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    Bytes out = jpeg;
    // The JPEG must hold at least its two-byte start marker, since the block goes in at offset 2.
    // The compressed picture after it is untouched.
    out.insert(out.begin() + 2, exif.begin(), exif.end());
    return out;
}

// The picture as a person sees it: drawn upright into a fresh context.
std::shared_ptr<CGImage> drawnUpright(const UIImage& image) {
    // Taking the image's own scale gives the context as many pixels as the upright picture has, so
    // pixels can be sampled without resampling blur. The result has to be fetched before the
    // context ends, as it is read from the current one.
    UIGraphicsBeginImageContextWithOptions(image.size(), false, image.scale());
    image.drawInRect({{0, 0}, image.size()});
    auto drawn = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return drawn ? drawn->cgImage() : nullptr;
}

TEST(UIImageTest, PngRoundTripKeepsEveryPixelAndItsAlpha) {
    // The picture mixes opaque, translucent and fully clear pixels. The decoded ones are compared
    // with what the source image reads back, not with this array, because a colour under alpha 0
    // does not survive premultiplied storage.
    std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 10, 20, 30, 0, 200, 100, 50, 255,
                                 0, 0, 255, 255, 255, 255, 255, 64, 1, 2, 3, 255, 90, 90, 90, 200};
    auto pixels = CGImage::createWithRGBA(4, 2, rgba.data());
    auto png = UIImagePNGRepresentation(UIImage::imageWithCGImage(pixels));
    ASSERT_TRUE(png);
    auto back = UIImage::imageWithData(*png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size(), (CGSize{4, 2}));
    auto decoded = back->cgImage();
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->hasAlpha());
    for (size_t y = 0; y < 2; ++y) {
        for (size_t x = 0; x < 4; ++x) {
            // Premultiplied storage may move a translucent colour by one step.
            EXPECT_TRUE(near(decoded->pixelAt(x, y), pixels->pixelAt(x, y), 1)) << x << "," << y;
        }
    }
    EXPECT_EQ(decoded->pixelAt(0, 0), kImageRed);
    EXPECT_EQ(decoded->pixelAt(2, 0).alpha, 0);
}

// The source is a smooth ramp rising by 4 a pixel, up to 252, so the allowed error of 8 is two
// steps of it. The low quality is checked only for giving fewer bytes; the pixels come from the
// high one.
TEST(UIImageTest, JpegRoundTripStaysCloseAndQualityTradesSize) {
    std::vector<uint8_t> rgba(64 * 64 * 4);
    for (size_t y = 0; y < 64; ++y) {
        for (size_t x = 0; x < 64; ++x) {
            uint8_t* p = &rgba[(y * 64 + x) * 4];
            p[0] = uint8_t(x * 4);
            p[1] = uint8_t(y * 4);
            p[2] = 128;
            p[3] = 255;
        }
    }
    auto source = UIImage::imageWithCGImage(CGImage::createWithRGBA(64, 64, rgba.data(), false));
    auto best = UIImageJPEGRepresentation(source, 0.95);
    auto small = UIImageJPEGRepresentation(source, 0.1);
    ASSERT_TRUE(best && small);
    EXPECT_LT(small->size(), best->size());
    auto decoded = UIImage::imageWithData(*best)->cgImage();
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->hasAlpha());
    // Steps of 7 run from 0 to 63, so both edges are sampled, and since 7 and 8 share no factor
    // the samples fall on differing places within JPEG's 8 x 8 blocks.
    for (size_t y = 0; y < 64; y += 7) {
        for (size_t x = 0; x < 64; x += 7) {
            EXPECT_TRUE(near(decoded->pixelAt(x, y), source->cgImage()->pixelAt(x, y), 8)) << x << "," << y;
        }
    }
}

// A 16 x 8 picture with red, green, blue and white quadrants, stored with each
// EXIF orientation: what shows at the top left and top right once upright.
TEST(UIImageTest, JpegWithAnExifOrientationComesOutUpright) {
    auto stored = UIImage::imageWithCGImage(quadrants(16, 8, kImageRed, kGreen, kImageBlue, kWhite));
    // Encoded once and reused, so the cases differ only in the orientation put into the bytes.
    const Bytes jpeg = *UIImageJPEGRepresentation(stored, 1.0);
    struct Case {
        int exif;
        UIImageOrientation orientation;
        CGSize size;
        CGPixel topLeft, topRight;
    };
    // Orientations 5 to 8 involve a quarter turn, so width and height swap. For 6 the stored
    // picture turns clockwise: its bottom left, blue, comes to the top left, and its top left,
    // red, goes to the top right.
    const Case cases[] = {
        {1, UIImageOrientation::Up, {16, 8}, kImageRed, kGreen},
        {2, UIImageOrientation::UpMirrored, {16, 8}, kGreen, kImageRed},
        {3, UIImageOrientation::Down, {16, 8}, kWhite, kImageBlue},
        {4, UIImageOrientation::DownMirrored, {16, 8}, kImageBlue, kWhite},
        {5, UIImageOrientation::LeftMirrored, {8, 16}, kImageRed, kImageBlue},
        {6, UIImageOrientation::Right, {8, 16}, kImageBlue, kImageRed},
        {7, UIImageOrientation::RightMirrored, {8, 16}, kWhite, kGreen},
        {8, UIImageOrientation::Left, {8, 16}, kGreen, kWhite},
    };
    for (const auto& c : cases) {
        auto image = UIImage::imageWithData(withExifOrientation(jpeg, c.exif));
        ASSERT_TRUE(image) << c.exif;
        EXPECT_EQ(image->imageOrientation(), c.orientation) << c.exif;
        EXPECT_EQ(image->size(), c.size) << c.exif;
        // The stored pixels stay as they were written.
        EXPECT_EQ(image->cgImage()->width(), 16u);
        // There are two ways to upright pixels: drawing the image, and writing it as PNG. The PNG
        // is judged by its raw bitmap, so the encoder has to turn the pixels themselves and not
        // just pass the orientation on.
        for (const auto& upright : {drawnUpright(*image), UIImage::imageWithData(*UIImagePNGRepresentation(image))->cgImage()}) {
            ASSERT_TRUE(upright);
            EXPECT_EQ(upright->width(), size_t(c.size.width)) << c.exif;
            EXPECT_TRUE(near(upright->pixelAt(1, 1), c.topLeft, 12)) << c.exif;
            // Sampled one pixel in from the corner: x is 14 for a width of 16 and 6 for a width of
            // 8, both in the right half. The tolerance of 12 leaves room for JPEG loss.
            EXPECT_TRUE(near(upright->pixelAt(upright->width() - 2, 1), c.topRight, 12)) << c.exif;
        }
    }
}

TEST(UIImageTest, DecompressionBombsAreRefusedBeforeDecoding) {
    // The file starts as a real 8 x 8 JPEG, so that only its declared size is out of bounds.
    Bytes jpeg = *UIImageJPEGRepresentation(UIImage::imageWithCGImage(CGImage::create(8, 8, false)), 0.5);
    // Rewrite the frame header to claim 65500 x 65500 pixels.
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        // From the frame marker at i, the height lies at i + 5 and i + 6 and the width at i + 7
        // and i + 8, high byte first; 0xFFDC is 65500. The loop's bound keeps these writes inside
        // the data.
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = jpeg[i + 7] = 0xFF;
            jpeg[i + 6] = jpeg[i + 8] = 0xDC;
            break;
        }
    }
    const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x3B};
    struct Case {
        const char* name;
        Bytes data;
    };
    // 100000 x 100000 is 10,000,000,000 pixels, which does not fit in 32 bits and would wrap to
    // 1,410,065,408, so a limit check needs wider arithmetic. 30000 x 30000 is 900,000,000 and
    // does fit, which leaves the pixel count itself to be refused.
    const Case cases[] = {
        {"PNG of 100000 x 100000", pngDeclaring(100000, 100000)},
        {"PNG of 30000 x 30000 (sides allowed, pixel count not)", pngDeclaring(30000, 30000)},
        {"JPEG of 65500 x 65500", jpeg},
        {"GIF of 65535 x 65535", gif},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UIImage::imageWithData(c.data), nullptr) << c.name;
        // A new Error for each case, so that a code left by the case before cannot satisfy the
        // checks.
        Error error;
        EXPECT_EQ(ImageDecoder::decode(c.data, &error), nullptr) << c.name;
        EXPECT_EQ(error.domain, ImageDecoderErrorDomain) << c.name;
        EXPECT_EQ(error.code, long(ImageDecoderError::TooLarge)) << c.name;
    }
    // Just inside the limits the same kind of file is read.
    EXPECT_NE(UIImage::imageWithData(pngDeclaring(16, 16)), nullptr);
}

TEST(UIImageTest, DecodingWithinAPixelBoundReducesJpegsAndRefusesOtherPictures) {
    const auto picture = UIImage::imageWithCGImage(quadrants(400, 200, kImageRed, kGreen, kImageBlue, kWhite));
    const Bytes jpeg = *UIImageJPEGRepresentation(picture, 0.95);
    const Bytes png = *UIImagePNGRepresentation(picture);
    struct Case {
        const char* name;
        // A reference, so the cases share the two encodings without copying them; `jpeg` and `png`
        // have to outlive the table.
        const Bytes& data;
        size_t bound;
        size_t width;  // 0: refused
    };
    // The bound counts pixels and is inclusive. The whole picture is 400 * 200 = 80000, so 79999
    // forces a half. A quarter is 100 * 50 = 5000 and an eighth 50 * 25 = 1250, both just allowed;
    // at 1249 no smaller step is left and the picture is refused. A PNG has no reduced sizes, so
    // one pixel over the bound refuses it.
    const Case cases[] = {
        {"JPEG within the bound", jpeg, 80000, 400},
        {"JPEG at a half", jpeg, 79999, 200},
        {"JPEG at a quarter", jpeg, 5000, 100},
        {"JPEG at an eighth", jpeg, 1250, 50},
        {"JPEG past an eighth", jpeg, 1249, 0},
        {"PNG within the bound", png, 80000, 400},
        {"PNG past the bound", png, 79999, 0},
    };
    for (const auto& c : cases) {
        Error error;
        const auto bitmap = ImageDecoder::decodeWithin(c.data, c.bound, &error);
        const auto image = UIImage::imageWithDataDecodedWithin(c.data, 2, c.bound);
        if (c.width == 0) {
            EXPECT_EQ(bitmap, nullptr) << c.name;
            EXPECT_EQ(error.code, long(ImageDecoderError::TooLarge)) << c.name;
            EXPECT_EQ(image, nullptr) << c.name;
            // A refused picture has no bitmap, so the checks below, which read through the
            // pointers, must be skipped.
            continue;
        }
        ASSERT_NE(bitmap, nullptr) << c.name;
        EXPECT_EQ(bitmap->width(), c.width) << c.name;
        EXPECT_EQ(bitmap->height(), c.width / 2) << c.name;
        const size_t w = c.width, h = c.width / 2;
        // The samples sit in the middle of the red and white quadrants, away from edges that
        // reducing blurs: at 50 x 25 they are (12, 6) and (37, 18).
        EXPECT_TRUE(near(bitmap->pixelAt(w / 4, h / 4), kImageRed, 40)) << c.name;
        EXPECT_TRUE(near(bitmap->pixelAt(3 * w / 4, 3 * h / 4), kWhite, 40)) << c.name;
        // The image keeps the picture's size in points; only its pixels are fewer.
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(image->size(), (CGSize{200, 100})) << c.name;
        EXPECT_EQ(image->cgImage()->width(), c.width) << c.name;
    }
}

TEST(UIImageTest, BytesThatAreNoPictureGiveNoImage) {
    // Covers no bytes at all, bytes of no known format, a signature cut short, and a well-formed
    // PNG whose declared width is 0.
    for (const Bytes& data : {Bytes{}, toBytes("plain text, not a picture"), Bytes{0x89, 'P', 'N', 'G'},
                              pngDeclaring(0, 10)}) {
        EXPECT_EQ(UIImage::imageWithData(data), nullptr);
    }
}

TEST(UIImageTest, AHeaderWithACorruptBodyGivesAnImageWithoutPixels) {
    // The size comes from the header alone; the pixels never decode.
    Bytes png = pngDeclaring(20, 10);
    // Keeps the 8 signature bytes and the 25 of the header chunk (4 length, 4 type, 13 body, 4
    // checksum), and cuts off the pixel data and the end chunk.
    png.resize(33);
    auto image = UIImage::imageWithData(png, 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (CGSize{10, 5}));
    // An image can exist and answer its size while its bitmap is null, so code that needs pixels
    // has to test both. The encoders then answer with an empty optional.
    EXPECT_EQ(image->cgImage(), nullptr);
    EXPECT_FALSE(UIImagePNGRepresentation(image));
    EXPECT_FALSE(UIImageJPEGRepresentation(image, 0.7));
    Error error;
    EXPECT_EQ(ImageDecoder::decode(png, &error), nullptr);
    EXPECT_EQ(error.code, long(ImageDecoderError::Corrupt));
}

TEST(UIImageTest, GifGivesItsFirstPictureWithTransparency) {
    // One red pixel, then one pixel of the transparent index.
    const Bytes red = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0,
                       0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3B};
    // Has the same 1 x 1 picture data as `red`, but a palette that starts with black and an extra
    // block ahead of the picture that marks the transparent index. Without that block the pixel
    // would be opaque black.
    const Bytes clear = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF,
                         0x21, 0xF9, 4, 1, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3B};
    auto opaque = UIImage::imageWithData(red);
    ASSERT_TRUE(opaque && opaque->cgImage());
    EXPECT_EQ(opaque->cgImage()->pixelAt(0, 0), kImageRed);
    auto transparent = UIImage::imageWithData(clear);
    ASSERT_TRUE(transparent && transparent->cgImage());
    EXPECT_EQ(transparent->cgImage()->pixelAt(0, 0).alpha, 0);
}

TEST(UIImageTest, ScaleMakesPointsOfPixels) {
    auto png = *UIImagePNGRepresentation(UIImage::imageWithCGImage(CGImage::create(20, 10)));
    auto image = UIImage::imageWithData(png, 2);
    EXPECT_EQ(image->size(), (CGSize{10, 5}));
    EXPECT_EQ(image->scale(), 2);
    // Here the size given is in points, so 4 x 3 at scale 2 makes 8 x 6 pixels, and they start out
    // transparent.
    auto blank = UIImage::imageWithSize({4, 3}, 2);
    ASSERT_TRUE(blank->cgImage());
    EXPECT_EQ(blank->cgImage()->width(), 8u);
    EXPECT_EQ(blank->cgImage()->height(), 6u);
    EXPECT_EQ(blank->cgImage()->pixelAt(3, 3).alpha, 0);
    // 30 x 60 pixels at scale 3 are 10 x 20 points, and the quarter turn of Right swaps them to 20
    // x 10.
    auto fromPixels = UIImage::imageWithCGImage(CGImage::create(30, 60), 3, UIImageOrientation::Right);
    EXPECT_EQ(fromPixels->size(), (CGSize{20, 10}));
    EXPECT_EQ(UIImage::imageWithCGImage(nullptr), nullptr);
}

// Scale 0 stands for the main screen's, which is the device's.
TEST(UIImageTest, ImageContextsOfScaleZeroTakeTheDevicesScale) {
    // The current profile stays set after this test, so a default one is put in its place at the
    // end; otherwise later contexts of scale 0 would also get 3 pixels a point. Here 2 points
    // become 6 pixels.
    DeviceProfile profile;
    profile.scale = 3;
    DeviceProfile::setCurrent(profile);
    UIGraphicsBeginImageContextWithOptions({2, 1}, false, 0);
    ASSERT_TRUE(UIGraphicsGetCurrentContext());
    EXPECT_EQ(UIGraphicsGetCurrentContext()->scale(), 3);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->cgImage()->width(), 6u);
    DeviceProfile::setCurrent(DeviceProfile{});
}

TEST(UIImageTest, CropMaskAndGreyCopy) {
    auto source = quadrants(4, 4, kImageRed, kGreen, kImageBlue, kWhite);
    auto crop = CGImage::createWithImageInRect(source, {{2, 0}, {2, 2}});
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->width(), 2u);
    EXPECT_EQ(crop->pixelAt(0, 0), kGreen);
    EXPECT_EQ(CGImage::createWithImageInRect(source, {{10, 10}, {2, 2}}), nullptr);
    // A rectangle reaching outside is cut to the picture: -1 to 2 leaves 0 to 2 on each axis, two
    // pixels wide. One that misses the picture altogether, as above, gives null.
    EXPECT_EQ(CGImage::createWithImageInRect(source, {{-1, -1}, {3, 3}})->width(), 2u);

    // Left half black, right half white.
    auto art = quadrants(4, 4, CGPixel{0, 0, 0, 255}, kWhite, CGPixel{0, 0, 0, 255}, kWhite);
    // An image mask shows where it is dark, a grey image where it is light.
    auto byImageMask = CGImage::createWithMask(source, CGImage::createImageMask(art));
    EXPECT_EQ(byImageMask->pixelAt(0, 0), kImageRed);
    EXPECT_EQ(byImageMask->pixelAt(3, 0).alpha, 0);
    auto byGrey = CGImage::createWithMask(source, CGImage::createGrayCopy(art));
    EXPECT_EQ(byGrey->pixelAt(0, 0).alpha, 0);
    EXPECT_EQ(byGrey->pixelAt(3, 0), kGreen);

    auto grey = CGImage::createGrayCopy(source);
    EXPECT_EQ(grey->colorSpace(), CGColorSpaceModel::Gray);
    EXPECT_FALSE(grey->hasAlpha());
    const CGPixel g = grey->pixelAt(0, 0);
    EXPECT_EQ(g.red, g.green);
    EXPECT_EQ(g.green, g.blue);
    // Grey is a weighted sum: red at a weight of about 0.3 gives 0.3 * 255 = 76.5. An equal
    // average of the channels would give 85 and fail.
    EXPECT_NEAR(g.red, 77, 2);
    // Transparent parts of a grey copy come out black.
    EXPECT_EQ(CGImage::createGrayCopy(CGImage::create(2, 2))->pixelAt(0, 0), (CGPixel{0, 0, 0, 255}));
}

TEST(UIImageTest, ReducedCopiesAverageBlocks) {
    auto source = quadrants(8, 4, kImageRed, kGreen, kImageBlue, kWhite);
    // Halved on both sides: each quadrant becomes 2 x 1 pixels of its colour.
    auto half = CGImage::createReduced(*source, 4, 2);
    ASSERT_TRUE(half);
    EXPECT_EQ(half->width(), 4u);
    EXPECT_EQ(half->height(), 2u);
    // Each result pixel averages a 2 x 2 block lying wholly inside one quadrant, so the colour is
    // exact.
    EXPECT_EQ(half->pixelAt(0, 0), kImageRed);
    EXPECT_EQ(half->pixelAt(3, 1), kWhite);
    // Down to one pixel a side: the mean of the four colours.
    auto mean = CGImage::createReduced(*source, 1, 1);
    ASSERT_TRUE(mean);
    EXPECT_EQ(mean->width(), 1u);
    // Each colour channel is 255 in two of the four quadrants and 0 in the others, a mean of
    // 127.5; the tolerance of 1 accepts rounding either way.
    EXPECT_TRUE(near(mean->pixelAt(0, 0), CGPixel{128, 128, 128, 255}, 1));
    // One side only, by four.
    auto narrow = CGImage::createReduced(*source, 2, 4);
    ASSERT_TRUE(narrow);
    EXPECT_EQ(narrow->width(), 2u);
    EXPECT_EQ(narrow->height(), 4u);
    EXPECT_EQ(narrow->pixelAt(0, 0), kImageRed);
    // 5 does not divide 8 and 3 does not divide 4, so there are no whole blocks to average, and
    // the answer is null rather than an approximation.
    EXPECT_EQ(CGImage::createReduced(*source, 5, 3), nullptr);
}

TEST(UIImageTest, CopiesShareTheirPixelsAndKeepTheirOwnMode) {
    auto image = UIImage::imageWithCGImage(quadrants(2, 2, kImageRed, kImageRed, kImageRed, kImageRed));
    auto templated = image->imageWithRenderingMode(UIImageRenderingMode::AlwaysTemplate);
    EXPECT_EQ(templated->renderingMode(), UIImageRenderingMode::AlwaysTemplate);
    // Compares pointers: the copy refers to the very same bitmap, and only the rendering mode is
    // its own.
    EXPECT_EQ(templated->cgImage(), image->cgImage());
}

TEST(UIImageTest, APreparedEncodingIsAnsweredOnlyForItsOwnEncodingAndQuality) {
    auto source = UIImage::imageWithCGImage(quadrants(16, 12, kImageRed, kGreen, kImageBlue, kWhite));
    const Bytes jpeg = *UIImageJPEGRepresentation(source, 0.7);
    const Bytes png = *UIImagePNGRepresentation(source);
    // These bytes are neither JPEG nor PNG, so getting them back shows that they were handed over
    // as given, not encoded anew.
    const Bytes marker{'m', 'a', 'd', 'e', ' ', 'a', 'h', 'e', 'a', 'd'};
    struct Case {
        UIImageEncoding encoding;
        double quality;
        // An empty jpegAt05 means that quality is not checked for the case, not that no encoding
        // is expected.
        std::optional<Bytes> jpegAt07, jpegAt05, png;
    };
    // With a JPEG prepared at 0.7, asking for 0.7 gives the marker, while PNG is encoded from the
    // pixels. In the PNG case the 0.7 plays no part: JPEG at 0.7 is still encoded. The encoded
    // answers are compared byte for byte, so encoding the same pixels twice must give the same
    // bytes.
    const Case cases[] = {
        {UIImageEncoding::JPEG, 0.7, marker, std::nullopt, png},
        {UIImageEncoding::JPEG, 0.5, jpeg, marker, png},
        {UIImageEncoding::PNG, 0.7, jpeg, std::nullopt, marker},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quality);
        auto prepared = UIImage::imageWithPreparedEncoding(source, c.encoding, c.quality, marker);
        ASSERT_TRUE(prepared);
        EXPECT_EQ(prepared->cgImage(), source->cgImage()) << "the pixels are shared";
        EXPECT_EQ(prepared->size(), source->size());
        EXPECT_EQ(UIImageJPEGRepresentation(prepared, 0.7), c.jpegAt07);
        if (c.jpegAt05) {
            EXPECT_EQ(UIImageJPEGRepresentation(prepared, 0.5), c.jpegAt05);
        }
        EXPECT_EQ(UIImagePNGRepresentation(prepared), c.png);
    }
    EXPECT_EQ(UIImageJPEGRepresentation(source, 0.7), jpeg) << "the source image is left as it was";
    EXPECT_FALSE(UIImage::imageWithPreparedEncoding(nullptr, UIImageEncoding::PNG, 0, marker));
}

// A picture kept as its prepared encoding lets its pixels go: it answers
// the same size and the prepared bytes, and its pixels are those a reader of
// those bytes decodes. An image without a prepared encoding, or whose bytes
// do not answer its size, is kept as it is.
TEST(UIImageTest, APictureKeptAsItsPreparedEncodingDecodesItsPixelsFromThoseBytes) {
    auto source = UIImage::imageWithCGImage(quadrants(16, 12, kImageRed, kGreen, kImageBlue, kWhite));
    struct Case {
        const char* what;
        UIImageEncoding encoding;
        double quality;
        Bytes bytes;
    };
    const Case cases[] = {
        {"JPEG", UIImageEncoding::JPEG, 0.7, *UIImageJPEGRepresentation(source, 0.7)},
        {"PNG", UIImageEncoding::PNG, 0.0, *UIImagePNGRepresentation(source)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto prepared = UIImage::imageWithPreparedEncoding(source, c.encoding, c.quality, c.bytes);
        auto kept = UIImage::imageKeepingItsPreparedEncoding(prepared);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->size(), prepared->size());
        EXPECT_EQ(kept->data(), c.bytes) << "held as its encoded bytes";
        EXPECT_EQ(kept->preparedEncoding(c.encoding, c.quality), c.bytes);
        ASSERT_TRUE(kept->cgImage());
        EXPECT_NE(kept->cgImage(), source->cgImage()) << "the source's pixels are not held";
        // The reference is a separate decode of the same bytes, not the source, because JPEG has
        // already altered the source's colours.
        auto read = UIImage::imageWithData(c.bytes)->cgImage();
        ASSERT_TRUE(read);
        // One point in each quadrant, a pixel in from the corners of the 16 x 12 picture.
        for (auto [x, y] : {std::pair{1, 1}, {14, 1}, {1, 10}, {14, 10}})
            EXPECT_EQ(kept->cgImage()->pixelAt(x, y), read->pixelAt(x, y)) << x << "," << y;
    }
    EXPECT_EQ(UIImage::imageKeepingItsPreparedEncoding(source), source) << "nothing prepared";
    const Bytes otherSize = *UIImagePNGRepresentation(
        UIImage::imageWithCGImage(quadrants(8, 6, kImageRed, kGreen, kImageBlue, kWhite)));
    // Attaching an 8 x 6 encoding to a 16 x 12 image is accepted here. The sizes are compared only
    // when the pixels are to be let go, and the same image then comes back, so its size and pixels
    // do not change.
    auto mismatched = UIImage::imageWithPreparedEncoding(source, UIImageEncoding::PNG, 0, otherSize);
    EXPECT_EQ(UIImage::imageKeepingItsPreparedEncoding(mismatched), mismatched) << "bytes of another size";
    EXPECT_FALSE(UIImage::imageKeepingItsPreparedEncoding(nullptr));
}

}  // namespace

// Named artwork drawn scaled is painted from kept filtered pixels after its
// first draw: every pixel must be the one the filtered draw itself gives.
TEST(UIImageTest, NamedArtworkDrawsTheSamePixelsAsItsUnnamedCopy) {
    // A busy picture, so that any filtering difference shows.
    const size_t w = 216, h = 136;
    std::vector<uint8_t> rgba(w * h * 4);
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) {
            uint8_t* o = &rgba[(y * w + x) * 4];
            o[0] = uint8_t((x * 37 + y * 11) & 0xFF);
            o[1] = uint8_t((x * y) & 0xFF);
            o[2] = uint8_t(((x ^ y) * 5) & 0xFF);
            // Every seventh column is translucent, so the filtering of premultiplied colour and
            // alpha is compared too.
            o[3] = uint8_t(x % 7 == 0 ? 128 : 255);
        }
    auto art = CGImage::createWithRGBA(w, h, rgba.data());
    // The process id in the name keeps test programs running at the same time out of each other's
    // folder.
    const auto folder = std::filesystem::temp_directory_path() / ("uiimage-art-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        auto png = *UIImagePNGRepresentation(UIImage::imageWithCGImage(art));
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before the bundle lookup below reads it.
        std::ofstream(folder / "ArtForScaling@2x.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    const NSBundle bundle(folder);
    auto named = UIImage::imageNamed("ArtForScaling", &bundle);
    ASSERT_TRUE(named);
    ASSERT_TRUE(named->cgImage());
    // Shares the named image's bitmap and scale, so a difference between the two draws can only
    // come from the path that named artwork takes.
    auto unnamed = UIImage::imageWithCGImage(named->cgImage(), named->scale());
    ASSERT_TRUE(unnamed->name().empty());

    struct Case {
        CGRect rect;
        CGInterpolationQuality quality;
        double radius;  // a rounded clip around the draw when > 0
        double alpha;
    };
    // The context has two pixels a point. 70 x 44 points are 140 x 88 pixels, about 0.65 of the
    // artwork's 216 x 136, while 30 x 19 points are 60 x 38, below a half. An offset of 1.5 points
    // lands on pixel 3, but 0.25 lands on half a pixel.
    const Case cases[] = {
        {{{0, 0}, {70, 44}}, CGInterpolationQuality::Default, 0, 1},     // finer filter
        {{{5, 3}, {70, 44}}, CGInterpolationQuality::Default, 6, 1},     // moved, rounded clip
        {{{0, 0}, {30, 19}}, CGInterpolationQuality::Default, 0, 1},     // reduced first
        {{{1.5, 2}, {90, 57}}, CGInterpolationQuality::High, 0, 0.6},    // best filter, with alpha
        {{{0.25, 0}, {70, 44}}, CGInterpolationQuality::Default, 0, 1},  // not on whole pixels
    };
    const auto draw = [&](const UIImage& image, const Case& c) {
        auto context = CGContext::createImageContext({100, 64}, false, 2);
        // The background is filled before any clip is set, so the corners outside a rounded clip
        // hold a known colour, and translucent pixels blend over it.
        context->setFillColor(UIColor{0.2, 0.4, 0.6, 1});
        context->fillRect({{0, 0}, {100, 64}});
        context->setInterpolationQuality(c.quality);
        if (c.radius > 0) {
            context->beginPath();
            context->addRoundedRect(c.rect, c.radius);
            context->clip();
        }
        image.drawInContext(*context, c.rect, CGBlendMode::Normal, c.alpha);
        return context->makeImage();
    };
    // Allows no tolerance. The sizes are compared first, so that pixels are never read beyond the
    // smaller image.
    const auto same = [](const CGImage& a, const CGImage& b) {
        if (a.width() != b.width() || a.height() != b.height()) return false;
        for (size_t y = 0; y < a.height(); ++y)
            for (size_t x = 0; x < a.width(); ++x)
                if (!(a.pixelAt(x, y) == b.pixelAt(x, y))) return false;
        return true;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.origin.x << "," << c.rect.origin.y << " " << c.rect.size.width);
        auto expected = draw(*unnamed, c);
        EXPECT_TRUE(same(*draw(*named, c), *expected));  // first draw: pixels made and kept
        EXPECT_TRUE(same(*draw(*named, c), *expected));  // then painted from the kept pixels
    }
    // The cache would otherwise go on holding artwork whose file is about to be deleted.
    UIImage::clearNamedImageCache();
    // With an error code given, a failed removal is not thrown and cannot fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
