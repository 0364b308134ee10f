#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/foundation/CGGeometry.h"

typedef struct _cairo_surface cairo_surface_t;

namespace platform {

// How a bitmap keeps alpha, in the platform's numbering.
enum class CGImageAlphaInfo { None = 0, PremultipliedLast, PremultipliedFirst, Last, First, NoneSkipLast, NoneSkipFirst, Only };
enum class CGColorSpaceModel { RGB, Gray };

// One pixel with straight (not premultiplied) components from 0 to 255.
struct CGPixel {
    uint8_t red = 0, green = 0, blue = 0, alpha = 0;
    bool operator==(const CGPixel&) const = default;
};

// The largest bitmap any image, decoder or context makes: a side of at most
// 32767 pixels and 64 million pixels in all. Bigger requests are refused, so
// that a small file declaring a huge picture cannot exhaust memory.
inline constexpr size_t kCGImageMaxSide = 32767;
inline constexpr size_t kCGImageMaxPixelCount = size_t(64) * 1024 * 1024;
// Whether a bitmap of that many pixels may be made.
bool CGImageSizeIsAllowed(size_t width, size_t height);

// A bitmap of whole pixels that never changes once made. Pixels are 32-bit
// native-endian words 0xAARRGGBB with premultiplied colour (the platform's
// "premultiplied first, 32-bit little endian"); an image without alpha has
// every alpha 255. Grey images and masks keep equal red, green and blue.
class CGImage {
    struct Private {};

public:
    struct SurfaceDeleter {
        void operator()(cairo_surface_t* surface) const;
    };
    using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

    // A transparent bitmap (black when `hasAlpha` is false); nullptr when a
    // side is zero or the size is over the limits.
    static std::shared_ptr<CGImage> create(size_t width, size_t height, bool hasAlpha = true);
    // A bitmap of straight RGBA bytes, four per pixel, rows of width * 4
    // bytes; nullptr on a size over the limits.
    static std::shared_ptr<CGImage> createWithRGBA(size_t width, size_t height, const uint8_t* rgba, bool hasAlpha = true);
    // The pixels inside the rectangle (pixel coordinates, origin top left,
    // made integral and cut to the image); nullptr when nothing is left.
    static std::shared_ptr<CGImage> createWithImageInRect(const std::shared_ptr<CGImage>& image, const CGRect& rect);
    // The image limited by a mask of its size or another (stretched over it):
    // where an image mask is dark or a grey image or alpha is high, the image
    // shows. See coverageAt. nullptr when either is missing.
    static std::shared_ptr<CGImage> createWithMask(const std::shared_ptr<CGImage>& image,
                                                   const std::shared_ptr<CGImage>& mask);
    // An image mask of the source's pixels: its grey level over black, where
    // dark shows and light hides, as a mask made from raw pixel data does.
    static std::shared_ptr<CGImage> createImageMask(const std::shared_ptr<CGImage>& source);
    // A grey copy without alpha (transparent parts come out black).
    static std::shared_ptr<CGImage> createGrayCopy(const std::shared_ptr<CGImage>& source);
    // A copy shrunk along each side by the largest power of two that keeps
    // it at least the given size, each pixel the mean of the block it
    // stands for; nullptr when no side can be halved. Drawing a picture much
    // smaller than it is starts from this, so that filtering stays cheap and
    // sharp.
    static std::shared_ptr<CGImage> createReduced(const CGImage& image, double minWidth, double minHeight);

    size_t width() const { return width_; }
    size_t height() const { return height_; }
    size_t bitsPerComponent() const { return 8; }
    size_t bitsPerPixel() const { return 32; }
    size_t bytesPerRow() const;
    CGImageAlphaInfo alphaInfo() const;
    CGColorSpaceModel colorSpace() const { return gray_ ? CGColorSpaceModel::Gray : CGColorSpaceModel::RGB; }
    bool hasAlpha() const { return hasAlpha_; }
    bool isMask() const { return mask_; }

    // The pixel at (x, y), origin top left; transparent outside the image.
    CGPixel pixelAt(size_t x, size_t y) const;
    // How much a mask of this image lets through at (x, y), 0 to 255: for an
    // image mask 255 minus its grey level, for an image with alpha its
    // alpha, otherwise its grey level.
    uint8_t coverageAt(size_t x, size_t y) const;
    // The premultiplied pixel words, rows of bytesPerRow() bytes.
    const uint8_t* data() const;

    // The pixels as a surface, for the toolkit's drawing code; never written.
    cairo_surface_t* surface() const { return surface_.get(); }
    // A new alpha-only surface of the coverage (see coverageAt); the caller owns it.
    Surface makeCoverageSurface() const;

    // Takes a finished surface (ARGB32 or RGB24); for the drawing code.
    static std::shared_ptr<CGImage> adopt(Surface surface, bool gray = false, bool mask = false);

    CGImage(Private, Surface surface, bool gray, bool mask);

private:
    Surface surface_;
    size_t width_ = 0;
    size_t height_ = 0;
    bool hasAlpha_ = true;
    bool gray_ = false;
    bool mask_ = false;
};

}  // namespace platform
