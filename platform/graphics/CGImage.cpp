/*
 * Creates and reads images held as 32-bit cairo surfaces, with alpha in the top byte of each word,
 * then red, green and blue, colours premultiplied by alpha. The factories here allocate a surface,
 * write its words directly and pass it to adopt, which settles the alpha bytes and wraps it in a
 * CGImage. Grey images and masks use the same four-byte layout and are told apart by two flags,
 * which pixelAt and coverageAt consult when they interpret a word. Direct writes sit between a
 * cairo flush and a mark-dirty call, so that cairo's view of the pixels stays in step. Failures
 * come back as nullptr.
 */
#include "platform/graphics/CGImage.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/graphics/BitmapSurface.h"

namespace platform {

namespace {

// The weights 77, 150 and 29 add up to 256, so white gives (255 * 256 + 128) >> 8 = 255 and the
// result always fits a byte. Pure red gives 77.
uint8_t luminance(uint32_t word) {
    const uint32_t r = (word >> 16) & 0xFF, g = (word >> 8) & 0xFF, b = word & 0xFF;
    return static_cast<uint8_t>((r * 77 + g * 150 + b * 29 + 128) >> 8);
}

// The stride counts bytes, so the row offset is added before the cast. Only for surfaces with four
// bytes per pixel; y is not checked.
uint32_t* row(cairo_surface_t* s, size_t y) {
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
}

CGImage::Surface newSurface(cairo_format_t format, size_t width, size_t height) {
    // The limits are checked on the size_t values, before they are narrowed to int for cairo.
    if (!CGImageSizeIsAllowed(width, height)) return nullptr;
    CGImage::Surface s(BitmapSurface::create(format, int(width), int(height)));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    return s;
}

// An opaque surface of the image's grey levels (alpha is not looked at); null
// when no surface can be made.
CGImage::Surface greySurface(const CGImage& source) {
    auto s = newSurface(CAIRO_FORMAT_RGB24, source.width(), source.height());
    if (!s) return nullptr;
    cairo_surface_flush(s.get());
    for (size_t y = 0; y < source.height(); ++y) {
        const uint32_t* in = row(source.surface(), y);
        uint32_t* out = row(s.get(), y);
        for (size_t x = 0; x < source.width(); ++x) {
            // A fully transparent premultiplied pixel is stored as 0, so it comes out black here,
            // which createImageMask turns into full coverage.
            const uint32_t l = luminance(in[x]);
            out[x] = 0xFF000000u | (l << 16) | (l << 8) | l;
        }
    }
    cairo_surface_mark_dirty(s.get());
    return s;
}

// The four bytes of a pixel word in four 16-bit lanes, and back.
inline uint64_t spread(uint32_t p) {
    // 0xAABBCCDD becomes 0x00AA00BB00CC00DD, which leaves eight spare bits above each byte for
    // sums.
    uint64_t x = p;
    x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
    return (x | (x << 8)) & 0x00FF00FF00FF00FFull;
}
inline uint32_t gather(uint64_t x) {
    // Clears the upper half of each lane, where a right shift of the whole word leaves bits fallen
    // from the lane above.
    x &= 0x00FF00FF00FF00FFull;
    x = (x | (x >> 8)) & 0x0000FFFF0000FFFFull;
    return uint32_t(x | (x >> 16));
}

// Halving both sides, the common case, four pixels at a time in lanes.
void halve(cairo_surface_t* from, cairo_surface_t* to) {
    // The output's size drives the loops, so an odd last row or column of the input is dropped: a
    // width of 5 gives 2 pixels, read from columns 0 to 3.
    const size_t w = size_t(cairo_image_surface_get_width(to)), h = size_t(cairo_image_surface_get_height(to));
    const uint8_t* base = cairo_image_surface_get_data(from);
    const size_t stride = size_t(cairo_image_surface_get_stride(from));
    uint8_t* outBase = cairo_image_surface_get_data(to);
    const size_t outStride = size_t(cairo_image_surface_get_stride(to));
    for (size_t y = 0; y < h; ++y) {
        const auto* a = reinterpret_cast<const uint32_t*>(base + 2 * y * stride);
        const auto* b = reinterpret_cast<const uint32_t*>(base + (2 * y + 1) * stride);
        auto* out = reinterpret_cast<uint32_t*>(outBase + y * outStride);
        for (size_t x = 0; x < w; ++x) {
            // Each lane reaches at most 4 * 255 + 2 = 1022, so no carry enters its neighbour. The
            // added 2 rounds to nearest: 1 + 2 + 2 + 2 = 7 gives 9 >> 2 = 2.
            const uint64_t sum = spread(a[2 * x]) + spread(a[2 * x + 1]) + spread(b[2 * x]) + spread(b[2 * x + 1]) +
                                 0x0002000200020002ull;
            out[x] = gather(sum >> 2);
        }
    }
}

// Each output pixel the mean of an fx x fy block of the input, per byte.
template <class Sum>
void reduceBlocks(cairo_surface_t* from, cairo_surface_t* to, size_t fx, size_t fy) {
    const size_t w = size_t(cairo_image_surface_get_width(to)), h = size_t(cairo_image_surface_get_height(to));
    const uint8_t* base = cairo_image_surface_get_data(from);
    const size_t stride = size_t(cairo_image_surface_get_stride(from));
    uint8_t* outBase = cairo_image_surface_get_data(to);
    const size_t outStride = size_t(cairo_image_surface_get_stride(to));
    // Blocks are powers of two on each side: the mean is a shift.
    int shift = 0;
    while ((size_t(1) << shift) < fx * fy) ++shift;
    // Half a block, added before the shift to round. For a 4 x 2 block the shift is 3 and half is
    // 4, so a sum of 20 gives 24 >> 3 = 3.
    const Sum half = Sum(fx * fy / 2);
    // One accumulator per output byte for a single output row, so the input can be read row by row
    // in memory order. Sum must hold 255 * fx * fy plus half.
    std::vector<Sum> sums(w * 4);
    for (size_t y = 0; y < h; ++y) {
        std::fill(sums.begin(), sums.end(), Sum(0));
        for (size_t dy = 0; dy < fy; ++dy) {
            const uint8_t* in = base + (y * fy + dy) * stride;
            Sum* sum = sums.data();
            for (size_t x = 0; x < w; ++x, sum += 4) {
                Sum s0 = 0, s1 = 0, s2 = 0, s3 = 0;
                for (size_t dx = 0; dx < fx; ++dx, in += 4) {
                    s0 += in[0];
                    s1 += in[1];
                    s2 += in[2];
                    s3 += in[3];
                }
                sum[0] += s0;
                sum[1] += s1;
                sum[2] += s2;
                sum[3] += s3;
            }
        }
        uint8_t* out = outBase + y * outStride;
        for (size_t i = 0; i < w * 4; ++i) out[i] = uint8_t((sums[i] + half) >> shift);
    }
}

}  // namespace

bool CGImageSizeIsAllowed(size_t width, size_t height) {
    // The side limits come before the product, so that a huge side is rejected before the
    // multiplication could wrap.
    return width > 0 && height > 0 && width <= kCGImageMaxSide && height <= kCGImageMaxSide &&
           width * height <= kCGImageMaxPixelCount;
}

// Drops one reference; the pixels live on while another cairo object, such as a pattern, still
// holds the surface.
void CGImage::SurfaceDeleter::operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }

// Expects a valid surface, as adopt has checked. The size is read from surface_, since the
// parameter has been moved from by then.
CGImage::CGImage(Private, Surface surface, bool gray, bool mask)
    : surface_(std::move(surface)), gray_(gray), mask_(mask) {
    width_ = size_t(cairo_image_surface_get_width(surface_.get()));
    height_ = size_t(cairo_image_surface_get_height(surface_.get()));
    // The format alone does not decide: a grey image or mask counts as having no alpha even on an
    // ARGB32 surface.
    hasAlpha_ = cairo_image_surface_get_format(surface_.get()) == CAIRO_FORMAT_ARGB32 && !mask_ && !gray_;
}

// Takes over the surface in every case; a surface in an error state is released and gives nullptr.
std::shared_ptr<CGImage> CGImage::adopt(Surface surface, bool gray, bool mask) {
    if (!surface || cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_surface_flush(surface.get());
    // Images without alpha keep 0xFF in the alpha byte, so that every reader sees opaque pixels.
    if (cairo_image_surface_get_format(surface.get()) != CAIRO_FORMAT_ARGB32 || gray || mask) {
        const size_t w = size_t(cairo_image_surface_get_width(surface.get()));
        const size_t h = size_t(cairo_image_surface_get_height(surface.get()));
        for (size_t y = 0; y < h; ++y) {
            uint32_t* p = row(surface.get(), y);
            for (size_t x = 0; x < w; ++x) p[x] |= 0xFF000000u;
        }
        cairo_surface_mark_dirty(surface.get());
    }
    return std::make_shared<CGImage>(Private{}, std::move(surface), gray, mask);
}

std::shared_ptr<CGImage> CGImage::create(size_t width, size_t height, bool hasAlpha) {
    auto s = newSurface(hasAlpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height);
    return s ? adopt(std::move(s)) : nullptr;
}

std::shared_ptr<CGImage> CGImage::createWithRGBA(size_t width, size_t height, const uint8_t* rgba, bool hasAlpha) {
    auto s = newSurface(hasAlpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height);
    // The input must hold width * height * 4 bytes in R, G, B, A order, with straight alpha and no
    // padding between rows.
    if (!s || !rgba) return nullptr;
    cairo_surface_flush(s.get());
    for (size_t y = 0; y < height; ++y) {
        uint32_t* out = row(s.get(), y);
        const uint8_t* in = rgba + y * width * 4;
        for (size_t x = 0; x < width; ++x, in += 4) {
            const uint32_t a = hasAlpha ? in[3] : 255;
            // Premultiplies with rounding: 200 at alpha 128 gives (25600 + 127) / 255 = 100. At
            // alpha 255 the value is unchanged.
            const auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
            out[x] = (a << 24) | (pre(in[0]) << 16) | (pre(in[1]) << 8) | pre(in[2]);
        }
    }
    cairo_surface_mark_dirty(s.get());
    return adopt(std::move(s));
}

std::shared_ptr<CGImage> CGImage::createWithImageInRect(const std::shared_ptr<CGImage>& image, const CGRect& rect) {
    if (!image) return nullptr;
    // The rectangle grows outward to whole pixels and is then cut to the image; min and max also
    // accept negative sizes. An x of 1.5 with width 2.2 covers columns 1 to 3.
    const double x0 = std::max(0.0, std::floor(std::min(rect.origin.x, rect.origin.x + rect.size.width)));
    const double y0 = std::max(0.0, std::floor(std::min(rect.origin.y, rect.origin.y + rect.size.height)));
    const double x1 = std::min(double(image->width_), std::ceil(std::max(rect.origin.x, rect.origin.x + rect.size.width)));
    const double y1 = std::min(double(image->height_), std::ceil(std::max(rect.origin.y, rect.origin.y + rect.size.height)));
    // Without overlap the differences would be zero or negative and must not reach the size_t
    // casts.
    if (!(x1 > x0 && y1 > y0)) return nullptr;
    const size_t left = size_t(x0), top = size_t(y0), w = size_t(x1 - x0), h = size_t(y1 - y0);
    auto s = newSurface(cairo_image_surface_get_format(image->surface()), w, h);
    if (!s) return nullptr;
    cairo_surface_flush(s.get());
    for (size_t y = 0; y < h; ++y) {
        // Copies by pixel count, not by stride, because the two surfaces may pad their rows
        // differently. The crop owns its pixels.
        std::memcpy(row(s.get(), y), row(image->surface(), top + y) + left, w * 4);
    }
    cairo_surface_mark_dirty(s.get());
    return adopt(std::move(s), image->gray_, image->mask_);
}

CGImage::Surface CGImage::makeCoverageSurface() const {
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_A8, int(width_), int(height_)));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_surface_flush(s.get());
    uint8_t* base = cairo_image_surface_get_data(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    for (size_t y = 0; y < height_; ++y) {
        // A8 has one byte per pixel and padded rows, so it is addressed through its own stride and
        // not through row().
        for (size_t x = 0; x < width_; ++x) base[y * size_t(stride) + x] = coverageAt(x, y);
    }
    cairo_surface_mark_dirty(s.get());
    return s;
}

std::shared_ptr<CGImage> CGImage::createWithMask(const std::shared_ptr<CGImage>& image,
                                                 const std::shared_ptr<CGImage>& mask) {
    if (!image || !mask) return nullptr;
    // The mask's coverage, stretched to the image's pixel grid.
    Surface coverage(cairo_image_surface_create(CAIRO_FORMAT_A8, int(image->width_), int(image->height_)));
    if (cairo_surface_status(coverage.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    {
        Surface source = mask->makeCoverageSurface();
        if (!source) return nullptr;
        cairo_t* cr = cairo_create(coverage.get());
        // The scale must be set before the source, since cairo fixes a pattern to the transform in
        // force when it is set. A mask 10 wide over an image 40 wide is scaled by 4.
        cairo_scale(cr, double(image->width_) / double(mask->width_), double(image->height_) / double(mask->height_));
        cairo_set_source_surface(cr, source.get(), 0, 0);
        // Repeats the edge pixels, as filtering at the border would otherwise blend in
        // transparency and fade the image's edges.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(coverage.get());
    }
    auto s = newSurface(CAIRO_FORMAT_ARGB32, image->width_, image->height_);
    if (!s) return nullptr;
    cairo_surface_flush(s.get());
    const uint8_t* cov = cairo_image_surface_get_data(coverage.get());
    const int covStride = cairo_image_surface_get_stride(coverage.get());
    for (size_t y = 0; y < image->height_; ++y) {
        const uint32_t* in = row(image->surface(), y);
        uint32_t* out = row(s.get(), y);
        for (size_t x = 0; x < image->width_; ++x) {
            const uint32_t c = cov[y * size_t(covStride) + x];
            const uint32_t p = in[x];
            uint32_t result = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                // Alpha is scaled along with the colours, so the result stays premultiplied. An
                // opaque pixel under coverage 128 gets alpha (255 * 128 + 127) / 255 = 128.
                result |= ((((p >> shift) & 0xFF) * c + 127) / 255) << shift;
            }
            out[x] = result;
        }
    }
    cairo_surface_mark_dirty(s.get());
    return adopt(std::move(s));
}

std::shared_ptr<CGImage> CGImage::createImageMask(const std::shared_ptr<CGImage>& source) {
    if (!source) return nullptr;
    auto s = greySurface(*source);
    // The mask flag makes coverageAt invert the grey levels, so dark pixels paint and light ones
    // block.
    return s ? adopt(std::move(s), false, true) : nullptr;
}

std::shared_ptr<CGImage> CGImage::createGrayCopy(const std::shared_ptr<CGImage>& source) {
    if (!source) return nullptr;
    auto s = greySurface(*source);
    // Same pixels as an image mask, but with the grey flag coverage follows the brightness
    // directly.
    return s ? adopt(std::move(s), true, false) : nullptr;
}

std::shared_ptr<CGImage> CGImage::createReduced(const CGImage& image, double minWidth, double minHeight) {
    // Each side is halved while it stays at or above its minimum: width 1000 with minimum 200 goes
    // to 500, then 250, and stops since 125 is too small. The test against 1 ends the loop when
    // the minimum is zero or negative.
    size_t fx = 1, fy = 1;
    while (double(image.width_ / (fx * 2)) >= minWidth && image.width_ / (fx * 2) >= 1) fx *= 2;
    while (double(image.height_ / (fy * 2)) >= minHeight && image.height_ / (fy * 2) >= 1) fy *= 2;
    // nullptr here means that no halving fits; a failed allocation gives the same result.
    if (fx == 1 && fy == 1) return nullptr;
    const size_t w = image.width_ / fx, h = image.height_ / fy;
    auto s = newSurface(cairo_image_surface_get_format(image.surface()), w, h);
    if (!s) return nullptr;
    cairo_surface_flush(s.get());
    if (fx == 2 && fy == 2) {
        halve(image.surface(), s.get());
    } else if (uint64_t(fx) * fy < (uint64_t(1) << 24)) {
        // With fewer than 2^24 pixels in a block, 255 times the block plus the rounding half fits
        // in 32 bits; larger blocks take the slower 64-bit sums.
        reduceBlocks<uint32_t>(image.surface(), s.get(), fx, fy);
    } else {
        reduceBlocks<uint64_t>(image.surface(), s.get(), fx, fy);
    }
    cairo_surface_mark_dirty(s.get());
    return adopt(std::move(s), image.gray_, image.mask_);
}

// Counts the stored four-byte pixels plus any row padding, for grey images and masks too.
size_t CGImage::bytesPerRow() const { return size_t(cairo_image_surface_get_stride(surface_.get())); }

CGImageAlphaInfo CGImage::alphaInfo() const {
    if (gray_ || mask_) return CGImageAlphaInfo::None;
    return hasAlpha_ ? CGImageAlphaInfo::PremultipliedFirst : CGImageAlphaInfo::NoneSkipFirst;
}

// Borrowed from the surface, so valid only while the image lives.
const uint8_t* CGImage::data() const { return cairo_image_surface_get_data(surface_.get()); }

CGPixel CGImage::pixelAt(size_t x, size_t y) const {
    if (x >= width_ || y >= height_) return {};
    const uint32_t p = row(surface_.get(), y)[x];
    const uint32_t a = hasAlpha_ ? p >> 24 : 255;
    // Avoids dividing by zero below; a transparent pixel has no colour to recover.
    if (a == 0) return {};
    // Undoes the premultiplication, with a loss: 200 stored as 100 at alpha 128 returns (25500 +
    // 64) / 128 = 199. The cap covers colour bytes larger than their alpha.
    const auto straight = [a](uint32_t c) { return uint8_t(std::min<uint32_t>(255, (c * 255 + a / 2) / a)); };
    return {straight((p >> 16) & 0xFF), straight((p >> 8) & 0xFF), straight(p & 0xFF), uint8_t(a)};
}

uint8_t CGImage::coverageAt(size_t x, size_t y) const {
    if (x >= width_ || y >= height_) return 0;
    const uint32_t p = row(surface_.get(), y)[x];
    // A black mask pixel gives 255 and a white one 0.
    if (mask_) return uint8_t(255 - luminance(p));
    if (hasAlpha_) return uint8_t(p >> 24);
    // Grey and opaque colour images have no alpha to use, so brightness serves as coverage: white
    // gives 255.
    return luminance(p);
}

}  // namespace platform
