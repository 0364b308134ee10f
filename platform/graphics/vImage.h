#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/CGImage.h"

namespace platform {

using vImage_Error = long;
inline constexpr vImage_Error kvImageNoError = 0;
inline constexpr vImage_Error kvImageInvalidKernelSize = -21767;
inline constexpr vImage_Error kvImageBufferSizeMismatch = -21770;
inline constexpr vImage_Error kvImageNullPointerArgument = -21772;
inline constexpr vImage_Error kvImageInvalidParameter = -21773;

using vImage_Flags = unsigned;
inline constexpr vImage_Flags kvImageNoFlags = 0;
inline constexpr vImage_Flags kvImageEdgeExtend = 8;
inline constexpr vImage_Flags kvImageHighQualityResampling = 32;

// A buffer of 32-bit pixels in the order of CGImage (premultiplied words
// 0xAARRGGBB; bytes B, G, R, A in memory on little-endian machines), rows of
// width * 4 bytes. The pixel operations below work on it as the platform's
// image-processing library does on its ARGB8888 buffers.
class vImageBuffer {
public:
    vImageBuffer() = default;
    // A zeroed (transparent) buffer.
    vImageBuffer(size_t width, size_t height);
    // The image's pixels.
    static vImageBuffer fromImage(const CGImage& image);
    // An image of the pixels (colour kept within alpha); nullptr for an
    // empty buffer or one over the bitmap limits.
    std::shared_ptr<CGImage> makeImage(bool hasAlpha = true) const;

    size_t width() const { return width_; }
    size_t height() const { return height_; }
    size_t rowBytes() const { return width_ * 4; }
    uint32_t* data() { return pixels_.data(); }
    const uint32_t* data() const { return pixels_.data(); }

private:
    size_t width_ = 0;
    size_t height_ = 0;
    std::vector<uint32_t> pixels_;
};

// Each destination pixel becomes the mean of the kernel's box around it in
// the source, per channel, rounded; pixels beyond the edges repeat the edge
// pixels. Kernel sides must be odd; the buffers of one size.
vImage_Error vImageBoxConvolve_ARGB8888(const vImageBuffer& src, vImageBuffer& dest, uint32_t kernelHeight,
                                        uint32_t kernelWidth, vImage_Flags flags);
// dest channel j = sum over i of (src channel i * matrix[4 * i + j]) / divisor,
// rounded and clamped to 0..255, with channels in memory order. The divisor
// must be positive; the buffers of one size.
vImage_Error vImageMatrixMultiply_ARGB8888(const vImageBuffer& src, vImageBuffer& dest, const int16_t matrix[16],
                                           int32_t divisor, vImage_Flags flags);
// The source resampled to the destination's size: a fast bilinear filter, or
// with kvImageHighQualityResampling a slower, sharper one.
vImage_Error vImageScale_ARGB8888(const vImageBuffer& src, vImageBuffer& dest, vImage_Flags flags);

}  // namespace platform
