/*
 * Produces a blurred, recoloured copy of an image by running steps over a 32-bit premultiplied
 * pixel buffer. applyBlurWithRadius checks the input, takes the upright pixels, then blurs,
 * changes the saturation and lays on the tint, skipping a step that would change nothing. The
 * order shows in the result: the tint comes last, so its own colour is neither blurred nor
 * saturated.
 */
#include "platform/graphics/UIImage+ImageEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/vImage.h"

namespace platform::ImageEffects {

uint32_t boxSideForRadius(double radiusPixels) {
    // 20 pixels give floor(37.6 + 0.5) = 38, made 39; an odd side has a middle pixel, so the blur
    // does not shift the picture.
    auto side = static_cast<uint32_t>(std::floor(radiusPixels * 3.0 * std::sqrt(2 * std::numbers::pi) / 4 + 0.5));
    if (side % 2 == 0) ++side;
    return side;
}

void boxBlur(vImageBuffer& buffer, uint32_t side) {
    vImageBuffer other(buffer.width(), buffer.height());
    vImageBoxConvolve_ARGB8888(buffer, other, side, side, kvImageEdgeExtend);
    vImageBoxConvolve_ARGB8888(other, buffer, side, side, kvImageEdgeExtend);
    // The passes go back and forth between the two buffers, and the third ends in the second
    // buffer, which therefore becomes the result.
    vImageBoxConvolve_ARGB8888(buffer, other, side, side, kvImageEdgeExtend);
    buffer = std::move(other);
}

void saturationMatrix(double s, int16_t matrix[16]) {
    // Rows are source channels, columns destination channels, in memory
    // order (blue, green, red, alpha); weights are the luminance of each.
    const double m[16] = {
        0.0722 + 0.9278 * s, 0.0722 - 0.0722 * s, 0.0722 - 0.0722 * s, 0,
        0.7152 - 0.7152 * s, 0.7152 + 0.2848 * s, 0.7152 - 0.7152 * s, 0,
        0.2126 - 0.2126 * s, 0.2126 - 0.2126 * s, 0.2126 + 0.7873 * s, 0,
        0,                   0,                   0,                   1,
    };
    // A factor of 0 gives each destination colour the weights 18, 183 and 54 of 256, which is
    // gray.
    for (int i = 0; i < 16; ++i)
        matrix[i] = static_cast<int16_t>(std::clamp(std::lround(m[i] * 256), -32768L, 32767L));
}

void saturate(vImageBuffer& buffer, double s) {
    constexpr int32_t divisor = 256;
    int16_t matrix[16];
    saturationMatrix(s, matrix);
    vImageBuffer out(buffer.width(), buffer.height());
    vImageMatrixMultiply_ARGB8888(buffer, out, matrix, divisor, kvImageNoFlags);
    // Premultiplied colour never exceeds its alpha.
    uint32_t* p = out.data();
    for (size_t i = 0, n = out.width() * out.height(); i < n; ++i) {
        const uint32_t a = p[i] >> 24;
        uint32_t r = (p[i] >> 16) & 0xff, g = (p[i] >> 8) & 0xff, b = p[i] & 0xff;
        r = std::min(r, a);
        g = std::min(g, a);
        b = std::min(b, a);
        p[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
    buffer = std::move(out);
}

void tint(vImageBuffer& buffer, const UIColor& colour) {
    const double ta = std::clamp(colour.alpha, 0.0, 1.0);
    // The tint is premultiplied once, then each channel becomes top + below * (1 - alpha):
    // half-transparent white over opaque black gives 127.5, rounded to 128.
    const double tr = std::clamp(colour.red, 0.0, 1.0) * ta * 255, tg = std::clamp(colour.green, 0.0, 1.0) * ta * 255,
                 tb = std::clamp(colour.blue, 0.0, 1.0) * ta * 255;
    uint32_t* p = buffer.data();
    for (size_t i = 0, n = buffer.width() * buffer.height(); i < n; ++i) {
        auto over = [&](uint32_t channel, double top) {
            return static_cast<uint32_t>(std::lround(std::clamp(top + channel * (1 - ta), 0.0, 255.0)));
        };
        const uint32_t a = over(p[i] >> 24, ta * 255), r = over((p[i] >> 16) & 0xff, tr),
                       g = over((p[i] >> 8) & 0xff, tg), b = over(p[i] & 0xff, tb);
        p[i] = (a << 24) | (std::min(r, a) << 16) | (std::min(g, a) << 8) | std::min(b, a);
    }
}

std::shared_ptr<UIImage> applyBlurWithRadius(const std::shared_ptr<UIImage>& image, double radius,
                                             const std::optional<UIColor>& tintColor,
                                             double saturationDeltaFactor) {
    // Written as !(radius >= 0), the test also refuses a radius that is not a number.
    if (!image || !(radius >= 0) || !std::isfinite(radius) || !std::isfinite(saturationDeltaFactor)) return nullptr;
    const auto pixels = image->uprightCGImage();
    if (!pixels || pixels->width() == 0 || pixels->height() == 0) return nullptr;
    auto buffer = vImageBuffer::fromImage(*pixels);
    const double radiusPixels = radius * image->scale();
    if (radiusPixels > 0.1) boxBlur(buffer, boxSideForRadius(radiusPixels));
    // Closer to 1 than this, the matrix rounds to the identity in steps of 1/256.
    if (std::abs(saturationDeltaFactor - 1.0) > 1e-3) saturate(buffer, saturationDeltaFactor);
    if (tintColor && tintColor->alpha > 0) tint(buffer, *tintColor);
    auto result = buffer.makeImage(true);
    if (!result) return nullptr;
    return UIImage::imageWithCGImage(result, image->scale());
}

}  // namespace platform::ImageEffects
