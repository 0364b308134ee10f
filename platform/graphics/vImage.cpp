/*
 * Works on images as packed 32-bit pixel words with no padding between rows: pixels are copied in
 * from a CGImage, blurred, recoloured by a matrix or resized, then copied out to a new CGImage.
 * The operations share no state and report through error codes, and each checks its arguments
 * before it writes, so a refused call leaves the destination as it was. The destination must be
 * allocated beforehand, at the source's size except when scaling.
 */
#include "platform/graphics/vImage.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Gives access to a pixel's four channels by index 0 to 3 in memory order; on a little-endian
// machine that is blue, green, red, alpha.
uint8_t* bytes(uint32_t* p) { return reinterpret_cast<uint8_t*>(p); }
const uint8_t* bytes(const uint32_t* p) { return reinterpret_cast<const uint8_t*>(p); }

bool sameSize(const vImageBuffer& a, const vImageBuffer& b) { return a.width() == b.width() && a.height() == b.height(); }

}  // namespace

vImageBuffer::vImageBuffer(size_t width, size_t height)
    : width_(width), height_(height), pixels_(width * height, 0) {}

vImageBuffer vImageBuffer::fromImage(const CGImage& image) {
    vImageBuffer buffer(image.width(), image.height());
    for (size_t y = 0; y < image.height(); ++y) {
        // Copied row by row because the image's rows may be padded to a longer stride than the
        // buffer's.
        std::memcpy(buffer.pixels_.data() + y * image.width(), image.data() + y * image.bytesPerRow(), image.width() * 4);
    }
    return buffer;
}

std::shared_ptr<CGImage> vImageBuffer::makeImage(bool hasAlpha) const {
    auto image = CGImage::create(width_, height_, hasAlpha);
    if (!image) return nullptr;
    cairo_surface_t* s = image->surface();
    // Cairo needs this flush before its memory is touched directly, and the mark_dirty after the
    // last write, or it may use stale pixels.
    cairo_surface_flush(s);
    uint8_t* base = cairo_image_surface_get_data(s);
    const size_t stride = size_t(cairo_image_surface_get_stride(s));
    for (size_t y = 0; y < height_; ++y) {
        auto* out = reinterpret_cast<uint32_t*>(base + y * stride);
        for (size_t x = 0; x < width_; ++x) {
            const uint32_t v = pixels_[y * width_ + x];
            const uint32_t a = hasAlpha ? v >> 24 : 255;
            // Cairo's colours are premultiplied, so none may exceed alpha: with alpha 128, a
            // channel of 200 becomes 128.
            const auto c = [a](uint32_t channel) { return std::min(channel & 0xFF, a); };
            out[x] = (a << 24) | (c(v >> 16) << 16) | (c(v >> 8) << 8) | c(v);
        }
    }
    cairo_surface_mark_dirty(s);
    return image;
}

vImage_Error vImageBoxConvolve_ARGB8888(const vImageBuffer& src, vImageBuffer& dest, uint32_t kernelHeight,
                                        uint32_t kernelWidth, vImage_Flags) {
    // A kernel needs a centre pixel, so sides must be odd; this also refuses 0, which keeps the
    // area below from being zero.
    if (kernelHeight % 2 == 0 || kernelWidth % 2 == 0) return kvImageInvalidKernelSize;
    if (!sameSize(src, dest)) return kvImageBufferSizeMismatch;
    const long w = long(src.width()), h = long(src.height());
    if (w == 0 || h == 0) return kvImageNoError;
    const long rx = long(kernelWidth / 2), ry = long(kernelHeight / 2);
    // Sums of the rows' boxes, four channels a pixel, then of the columns' boxes of those.
    std::vector<uint32_t> rows(size_t(w * h) * 4);
    std::vector<uint32_t> sum(4);
    for (long y = 0; y < h; ++y) {
        const uint8_t* in = bytes(src.data() + y * w);
        // Positions outside the row repeat its edge pixel.
        const auto at = [&](long x, int c) { return uint32_t(in[std::clamp(x, 0L, w - 1) * 4 + c]); };
        std::fill(sum.begin(), sum.end(), 0);
        for (long k = -rx; k <= rx; ++k) {
            for (int c = 0; c < 4; ++c) sum[size_t(c)] += at(k, c);
        }
        for (long x = 0; x < w; ++x) {
            for (int c = 0; c < 4; ++c) {
                rows[size_t((y * w + x) * 4 + c)] = sum[size_t(c)];
                // Slides the box one pixel instead of summing it again. For a row 10, 20, 30 and
                // width 3, the first sum is 10+10+20=40; adding 30 and dropping 10 gives 60. A
                // negative difference wraps, but the unsigned addition wraps it back.
                sum[size_t(c)] += at(x + rx + 1, c) - at(x - rx, c);
            }
        }
    }
    const uint64_t area = uint64_t(kernelWidth) * kernelHeight;
    std::vector<uint64_t> column(4);
    std::vector<uint32_t> out(size_t(w * h));
    for (long x = 0; x < w; ++x) {
        const auto at = [&](long y, int c) { return uint64_t(rows[size_t((std::clamp(y, 0L, h - 1) * w + x) * 4 + c)]); };
        std::fill(column.begin(), column.end(), 0);
        for (long k = -ry; k <= ry; ++k) {
            for (int c = 0; c < 4; ++c) column[size_t(c)] += at(k, c);
        }
        for (long y = 0; y < h; ++y) {
            uint8_t* target = bytes(&out[size_t(y * w + x)]);
            for (int c = 0; c < 4; ++c) {
                // Division happens only here, so rounding occurs once: for a 3x3 kernel a total of
                // 41 gives (41+4)/9=5.
                target[c] = uint8_t(std::min<uint64_t>(255, (column[size_t(c)] + area / 2) / area));
                column[size_t(c)] += at(y + ry + 1, c) - at(y - ry, c);
            }
        }
    }
    // The source is no longer read by now, so it may be the destination too.
    std::memcpy(dest.data(), out.data(), out.size() * 4);
    return kvImageNoError;
}

vImage_Error vImageMatrixMultiply_ARGB8888(const vImageBuffer& src, vImageBuffer& dest, const int16_t matrix[16],
                                           int32_t divisor, vImage_Flags) {
    if (!matrix) return kvImageNullPointerArgument;
    if (divisor <= 0) return kvImageInvalidParameter;
    if (!sameSize(src, dest)) return kvImageBufferSizeMismatch;
    const size_t n = src.width() * src.height();
    for (size_t p = 0; p < n; ++p) {
        const uint8_t* in = bytes(src.data() + p);
        uint8_t result[4];
        for (int j = 0; j < 4; ++j) {
            int64_t total = 0;
            // Row i of the matrix belongs to an input byte and column j to an output byte, both in
            // memory order.
            for (int i = 0; i < 4; ++i) total += int64_t(in[i]) * matrix[i * 4 + j];
            // Rounded to nearest, halves away from zero.
            const int64_t q = total >= 0 ? (total + divisor / 2) / divisor : -((-total + divisor / 2) / divisor);
            result[j] = uint8_t(std::clamp<int64_t>(q, 0, 255));
        }
        // Written only once all four results are known, so working in place is possible.
        std::memcpy(bytes(dest.data() + p), result, 4);
    }
    return kvImageNoError;
}

vImage_Error vImageScale_ARGB8888(const vImageBuffer& src, vImageBuffer& dest, vImage_Flags flags) {
    if (src.width() == 0 || src.height() == 0 || dest.width() == 0 || dest.height() == 0) return kvImageNoError;
    // Both surfaces borrow the buffers' memory without copying; the const_cast only suits cairo's
    // signature, as the source is just read.
    cairo_surface_t* from = cairo_image_surface_create_for_data(
        const_cast<unsigned char*>(bytes(src.data())), CAIRO_FORMAT_ARGB32, int(src.width()), int(src.height()),
        int(src.rowBytes()));
    cairo_surface_t* to = cairo_image_surface_create_for_data(bytes(dest.data()), CAIRO_FORMAT_ARGB32,
                                                              int(dest.width()), int(dest.height()), int(dest.rowBytes()));
    vImage_Error result = kvImageNoError;
    if (cairo_surface_status(from) != CAIRO_STATUS_SUCCESS || cairo_surface_status(to) != CAIRO_STATUS_SUCCESS) {
        result = kvImageInvalidParameter;
    } else {
        cairo_t* cr = cairo_create(to);
        // Must precede setting the source, which fixes the pattern to the scale then in force.
        // Going from 100 to 50 pixels wide scales x by 0.5.
        cairo_scale(cr, double(dest.width()) / double(src.width()), double(dest.height()) / double(src.height()));
        cairo_set_source_surface(cr, from, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr),
                                 (flags & kvImageHighQualityResampling) ? CAIRO_FILTER_BEST : CAIRO_FILTER_BILINEAR);
        // Repeats edge pixels beyond the source, so filtering doesn't blend the borders with
        // transparency.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        // Replaces the destination's old pixels, alpha included, instead of blending over them.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(to);
    }
    cairo_surface_destroy(from);
    cairo_surface_destroy(to);
    return result;
}

}  // namespace platform
