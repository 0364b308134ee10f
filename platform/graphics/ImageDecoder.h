#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/CGImage.h"

namespace platform {

inline constexpr const char* ImageDecoderErrorDomain = "ImageDecoderErrorDomain";
enum class ImageDecoderError { UnknownFormat = 1, TooLarge = 2, Corrupt = 3 };

enum class ImageFormat { Png, Jpeg, Gif };

// What the start of an encoded picture tells: its format, its pixel size and,
// for JPEG, the orientation written in its EXIF data (1 to 8, 1 = upright).
struct ImageHeader {
    ImageFormat format = ImageFormat::Png;
    size_t width = 0;
    size_t height = 0;
    int exifOrientation = 1;
};

// Turns PNG, JPEG and GIF bytes into pixels. A picture whose declared size is
// over the bitmap limits (CGImage.h) is refused before anything is allocated,
// so a small file cannot claim gigabytes. Safe on any thread.
class ImageDecoder {
public:
    // The header of the bytes; nullopt with UnknownFormat for bytes of no
    // supported format (or a header cut short), TooLarge past the limits.
    static std::optional<ImageHeader> readHeader(const Bytes& data, Error* error = nullptr);
    // The pixels of the first picture, as stored (the EXIF orientation is
    // not applied); nullptr with the reason for unknown, oversized or corrupt bytes.
    static std::shared_ptr<CGImage> decode(const Bytes& data, Error* error = nullptr);
    // The same with at most `maxPixelCount` pixels: a larger JPEG is decoded
    // at the first of 1/2, 1/4 and 1/8 of its size that fits (libjpeg scales
    // while decoding, so the full size is never held); any other picture over
    // the bound is refused with TooLarge before anything is allocated.
    static std::shared_ptr<CGImage> decodeWithin(const Bytes& data, size_t maxPixelCount, Error* error = nullptr);
    // Whether decodeWithin can decode a picture of that header within the bound.
    static bool fitsWithin(const ImageHeader& header, size_t maxPixelCount);
};

}  // namespace platform
