// Pictures (PNG, JPEG, GIF): the header read, then the pixels decoded within
// a thumbnail-sized bound and within the full bitmap limits.
#include "FuzzInput.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/UIImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto bytes = kestrin::fuzz::bytesOf(data, size);
    platform::Error error;
    const auto header = platform::ImageDecoder::readHeader(bytes, &error);
    if (!header) return 0;
    (void)platform::ImageDecoder::decodeWithin(bytes, 1u << 20, &error);
    // Full-size decoding only for pictures that stay small, to keep runs fast.
    if (header->width * header->height <= (4u << 20)) (void)platform::ImageDecoder::decode(bytes, &error);
    if (auto image = platform::UIImage::imageWithDataDecodedWithin(bytes, 2, 1u << 18)) (void)image->uprightCGImage();
    return 0;
}
