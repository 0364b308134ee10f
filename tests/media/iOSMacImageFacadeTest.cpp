/*
 * Sends one small painted picture through the image helpers: to PNG and JPEG bytes and back, out
 * to a file and back through a URL, and through encryption and decryption. PNG gives back exact
 * pixels, so its bytes serve as the reference for the encryption test. The fixture supplies the
 * file paths, and the keys come from the app's vault.
 */
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "MediaFixtures.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/NSMutableData+Crypto.h"
#include "media/UIImage+Crypto.h"
#include "media/iOSMacFileRepresentation.h"
#include "media/iOSMacImage.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"
#include "store/Vault.h"
#include "tests/support/PaintedImage.h"

namespace {

using platform::UIImage;

// The color differs from pixel to pixel, so a flipped or shifted picture would be noticed. The
// largest values, 5 * 40 = 200 and 3 * 60 = 180, still fit in a byte.
std::shared_ptr<UIImage> gradient() {
    return kestrin::test::paintedImage(6, 4, [](size_t x, size_t y) {
        return platform::CGPixel{static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 60), 200, 255};
    });
}

class iOSMacImageFacadeTest : public media::test::MediaTestCase {};

TEST_F(iOSMacImageFacadeTest, PNGAndJPEGRoundTrips) {
    const auto image = gradient();
    const auto png = iOSMacImage::imagePNGRepresentation(image);
    ASSERT_TRUE(png);
    const auto fromPNG = iOSMacImage::imageWithData(*png);
    ASSERT_TRUE(fromPNG);
    EXPECT_EQ(fromPNG->cgImage()->width(), 6u);
    // PNG is lossless, so row 3 must match pixel for pixel. The JPEG below is lossy, which is why
    // only its size is compared.
    for (size_t x = 0; x < 6; ++x) EXPECT_EQ(fromPNG->cgImage()->pixelAt(x, 3), image->cgImage()->pixelAt(x, 3));

    const auto jpeg = iOSMacImage::imageJPGRepresentation(image, 0.9);
    ASSERT_TRUE(jpeg);
    const auto fromJPEG = iOSMacImage::imageWithData(*jpeg);
    ASSERT_TRUE(fromJPEG);
    EXPECT_EQ(fromJPEG->size().width, 6);
    EXPECT_EQ(fromJPEG->size().height, 4);
    EXPECT_FALSE(iOSMacImage::imageWithData(platform::Bytes{1, 2, 3}));
}

TEST_F(iOSMacImageFacadeTest, AlignmentNames) {
    // 5 and -1 are the nearest values on either side of the known range 0 to 4, so both ends of
    // the lookup are tried.
    const std::pair<long, const char*> names[] = {
        {0, "AlignmentLeft"},      {1, "AlignmentCenter"},  {2, "AlignmentRight"}, {3, "AlignmentJustified"},
        {4, "AlignmentNatural"},   {5, "NotSupported"},     {-1, "NotSupported"},
    };
    for (const auto& [value, name] : names) EXPECT_EQ(iOSMacFileRepresentation::alignementFromUIAlignement(value), name);
}

TEST_F(iOSMacImageFacadeTest, URLsThatCannotBeReadGiveNoImage) {
    const auto png = iOSMacImage::imagePNGRepresentation(gradient());
    const auto path = file("picture.png");
    media::test::writeBytes(path, *png);
    EXPECT_TRUE(iOSMacImage::imageWithURL("file://" + path.string()));
    EXPECT_TRUE(iOSMacImage::imageWithURL(path.string()));
    std::filesystem::create_directories(file("folder"));
    const std::string unreadable[] = {
        "file://" + file("missing.png").string(), file("folder").string(), "ftp://example.invalid/a.png",
        "relative/picture.png", "",
        // The main thread never waits on the network.
        "https://127.0.0.1:9/picture.png",
    };
    for (const auto& url : unreadable) EXPECT_FALSE(iOSMacImage::imageWithURL(url)) << url;
}

TEST_F(iOSMacImageFacadeTest, EncryptedPictureBytesDecryptToAPictureAndFailWithoutAKey) {
    const auto image = gradient();
    // The configuration store's built-in key is always loaded.
    const std::optional<std::string> device = "RXDJ-CTH";
    const auto& keys = *kestrin::Vault::app()->dataKeys();
    // Two scopes share the name: the global Crypto makes the encrypted bytes from an image,
    // kestrin::Crypto turns them back.
    auto encrypted = Crypto::dataWithCompresssion(image, 0, device, keys);
    ASSERT_TRUE(encrypted);
    // Without a device, kind 0 gives exactly these PNG bytes, as checked further down, so a
    // difference here comes from the encryption.
    EXPECT_NE(*encrypted, *iOSMacImage::imagePNGRepresentation(image));
    // Decrypts in place: the buffer that differed from the PNG above is the one decoded as a
    // picture next.
    ASSERT_TRUE(kestrin::Crypto::decryptWithDeviceIDIfNecessary(*encrypted, device, keys));
    const auto decoded = iOSMacImage::imageWithData(*encrypted);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->cgImage()->pixelAt(5, 3), image->cgImage()->pixelAt(5, 3));

    // A device whose key is not loaded: no bytes at all, never plain ones.
    EXPECT_FALSE(Crypto::dataWithCompresssion(image, 0, std::string("NO-KEY-DEVICE"), keys));
    // No device: the plain bytes; a kind without bytes: an empty buffer.
    EXPECT_EQ(*Crypto::dataWithCompresssion(image, 0, std::nullopt, keys), *iOSMacImage::imagePNGRepresentation(image));
    // The empty buffer is still a value, unlike the missing result for a key that is not loaded,
    // so a caller can tell the two apart.
    EXPECT_EQ(Crypto::dataWithCompresssion(image, 2, device, keys), platform::Bytes());
    EXPECT_FALSE(Crypto::fileRepresentationOfImage(nullptr, image, 2));
    EXPECT_TRUE(Crypto::fileRepresentationOfImage(nullptr, image, 3));
}

}  // namespace
