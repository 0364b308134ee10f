/*
 * Blurs pictures by two separate routes that share the box blur and the screen's scale. The crop
 * route shrinks a piece of the picture, enlarges it again, applies whichever of blur and
 * saturation is wanted, then composes the result and its tint in a bitmap context. The style route
 * keeps the picture's pixel size, blurs it and hands blurred and unblurred pixels to a single pass
 * that does the rest. Both answer null as soon as a step yields nothing to work on, and neither
 * keeps anything between calls.
 */
#include "ui/common/UIImage+HUDImageEffects.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage+ImageEffects.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/vImage.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIScreen.h"

using platform::CGRect;
using platform::CGSize;
using platform::UIColor;
using platform::UIImage;
using platform::vImageBuffer;

namespace HUDImageEffects {
namespace {

// The radius is multiplied by the screen's scale before use, and a saturation of 1 would leave
// colours unchanged.
struct Preset {
    double radius;
    UIColor tint;
    double saturation;
};

Preset presetFor(BlurStyle style) {
    switch (style) {
    case BlurStyle::ExtraLight: return {20, UIColor::colorWithWhite(0.97, 0.82), 1.8};
    case BlurStyle::Light: return {20, UIColor::colorWithWhite(1.0, 0.5), 1.3};
    case BlurStyle::Dark: return {20, UIColor::colorWithWhite(0.0, 0.3), 1.3};
    // Leaving the switch here gives ExtraDark the final return, which also serves a value outside
    // the enum.
    case BlurStyle::ExtraDark: break;
    }
    return {20, UIColor::colorWithWhite(0.0, 0.8), 1.3};
}

// Falls back to 1 so that sizes and radii multiplied by the result cannot collapse to 0.
double screenScale() {
    const double scale = platform::UIScreen::mainScreen()->scale();
    return scale > 0 ? scale : 1;
}

// What follows the blur of a preset, in one pass over the blurred pixels:
// the saturation matrix (steps of 1/256, rounded halves away from zero, as
// the image effects apply it), colour kept within alpha, the blurred pixel
// laid over the unblurred one (premultiplied source over) and the tint laid
// over the result. One pass instead of four keeps the preset close to the
// cost of its blur on screen-sized backgrounds.
void finishPreset(vImageBuffer& blurred, const platform::CGImage& unblurred, double saturation, const UIColor& tint) {
    int16_t matrix[16];
    platform::ImageEffects::saturationMatrix(saturation, matrix);
    const double ta = std::clamp(tint.alpha, 0.0, 1.0);
    // Weight of the picture beneath the tint, out of 255. For a tint alpha of 0.8 it is 51, and
    // the tint's own alpha becomes 204.
    const auto keepUnderTint = uint32_t(std::lround((1 - ta) * 255));
    // Premultiplied and ordered blue, green, red, alpha, to match the bytes of a pixel from the
    // lowest up.
    const uint32_t tintChannel[4] = {uint32_t(std::lround(std::clamp(tint.blue, 0.0, 1.0) * ta * 255)),
                                     uint32_t(std::lround(std::clamp(tint.green, 0.0, 1.0) * ta * 255)),
                                     uint32_t(std::lround(std::clamp(tint.red, 0.0, 1.0) * ta * 255)),
                                     uint32_t(std::lround(ta * 255))};
    // A channel under the tint, by its value: one look-up instead of a division.
    uint32_t underTint[256];
    // Adding 127 rounds to the nearest value: with a weight of 51, 200 becomes 10327 / 255 = 40.
    for (uint32_t v = 0; v < 256; ++v) underTint[v] = (v * keepUnderTint + 127) / 255;
    const int32_t m00 = matrix[0], m01 = matrix[1], m02 = matrix[2], m10 = matrix[4], m11 = matrix[5],
                  m12 = matrix[6], m20 = matrix[8], m21 = matrix[9], m22 = matrix[10];
    // Turns a sum in 1/256 steps into a channel value: 383 gives 1 and 384 gives 2. The cap at
    // alpha keeps the pixel validly premultiplied.
    auto channel = [](int32_t total, uint32_t alpha) {
        // Negative totals come out as 0 whichever way they round.
        return total <= 0 ? 0u : std::min(uint32_t(total + 128) >> 8, alpha);
    };
    const size_t width = blurred.width();
    for (size_t y = 0; y < blurred.height(); ++y) {
        uint32_t* row = blurred.data() + y * width;
        // Rows of the unblurred image are found by its own byte stride, since they may be padded.
        // It must be at least as large as the blurred buffer and have the same four-byte pixel
        // layout; nothing here checks that.
        const auto* under = reinterpret_cast<const uint32_t*>(unblurred.data() + y * unblurred.bytesPerRow());
        for (size_t x = 0; x < width; ++x) {
            const uint32_t in = row[x];
            // The matrix keeps alpha as it is (its alpha column is 0, 0, 0, 1).
            uint32_t a = in >> 24;
            const int32_t b = in & 0xff, g = (in >> 8) & 0xff, r = (in >> 16) & 0xff;
            uint32_t c0 = channel(b * m00 + g * m10 + r * m20, a);
            uint32_t c1 = channel(b * m01 + g * m11 + r * m21, a);
            uint32_t c2 = channel(b * m02 + g * m12 + r * m22, a);
            // An opaque pixel hides what lies below, so the blend is skipped. With alpha 128 over
            // an opaque pixel, keep is 127 and the alpha sums to 255.
            if (a < 255) {
                const uint32_t keep = 255 - a, below = under[x];
                c0 = std::min(255u, c0 + ((below & 0xff) * keep + 127) / 255);
                c1 = std::min(255u, c1 + (((below >> 8) & 0xff) * keep + 127) / 255);
                c2 = std::min(255u, c2 + (((below >> 16) & 0xff) * keep + 127) / 255);
                a = std::min(255u, a + ((below >> 24) * keep + 127) / 255);
            }
            // Both weights can round up: a tint alpha of 0.5 gives 128 + 128 = 256 over an opaque
            // pixel, which without the cap would spill out of the alpha byte.
            const uint32_t alpha = std::min(255u, tintChannel[3] + underTint[a]);
            c0 = std::min(alpha, tintChannel[0] + underTint[c0]);
            c1 = std::min(alpha, tintChannel[1] + underTint[c1]);
            c2 = std::min(alpha, tintChannel[2] + underTint[c2]);
            row[x] = (alpha << 24) | (c2 << 16) | (c1 << 8) | c0;
        }
    }
}

}  // namespace

uint32_t boxSizeForRadius(double radius) { return platform::ImageEffects::boxSideForRadius(radius); }

std::shared_ptr<UIImage> applyBlurWithCrop(const std::shared_ptr<UIImage>& image, const CGRect& crop, CGSize resize,
                                           double blurRadius, const std::optional<UIColor>& tintColor,
                                           double saturationDeltaFactor, const std::shared_ptr<UIImage>& maskImage) {
    if (!image) return nullptr;
    // Written as a negated comparison so that a NaN size is refused too.
    if (!(image->size().width >= 1) || !(image->size().height >= 1)) {
        DDLogError("*** error: invalid size: ({:.2f} x {:.2f}). Both dimensions must be >= 1: {}", image->size().width,
                   image->size().height, static_cast<const void*>(image.get()));
        return nullptr;
    }
    const auto pixels = image->cgImage();
    if (!pixels) {
        DDLogError("*** error: image must be backed by a CGImage: {}", static_cast<const void*>(image.get()));
        return nullptr;
    }
    std::shared_ptr<platform::CGImage> mask;
    if (maskImage) {
        mask = maskImage->cgImage();
        if (!mask) {
            DDLogError("*** error: maskImage must be backed by a CGImage: {}", static_cast<const void*>(maskImage.get()));
            return nullptr;
        }
    }
    const auto cropped = platform::CGImage::createWithImageInRect(pixels, crop);
    // Infinite and NaN sizes become 0 and negative ones are raised to 0 before the unsigned
    // conversion; all then fail the check below. A width of 543 gives 543 / 4 = 135.
    const double reducedWidth = std::isfinite(resize.width) ? std::trunc(resize.width) : 0;
    const double reducedHeight = std::isfinite(resize.height) ? std::trunc(resize.height) : 0;
    const auto width = size_t(std::max(0.0, reducedWidth)) / 4;
    const auto height = size_t(std::max(0.0, reducedHeight)) / 4;
    if (!cropped || width == 0 || height == 0 || !platform::CGImageSizeIsAllowed(width, height)) {
        DDLogError("*** error: nothing to blur in the crop of {}", static_cast<const void*>(image.get()));
        return nullptr;
    }
    vImageBuffer reduced(width, height);
    // The crop is stretched to fill the reduced size, so its proportions change when those of
    // `resize` differ.
    platform::vImageScale_ARGB8888(vImageBuffer::fromImage(*cropped), reduced, platform::kvImageNoFlags);

    // A negative radius counts as no blur, like 0.
    const bool hasBlur = blurRadius > FLT_EPSILON;
    const bool hasSaturation = std::abs(saturationDeltaFactor - 1.0) > FLT_EPSILON;
    const double scale = screenScale();
    vImageBuffer effect;
    if (hasBlur || hasSaturation) {
        const auto pixelWidth = size_t(std::ceil(double(width) * scale));
        const auto pixelHeight = size_t(std::ceil(double(height) * scale));
        effect = vImageBuffer(pixelWidth, pixelHeight);
        platform::vImageScale_ARGB8888(reduced, effect, platform::kvImageNoFlags);
        if (hasBlur) platform::ImageEffects::boxBlur(effect, boxSizeForRadius(blurRadius));
        if (hasSaturation) platform::ImageEffects::saturate(effect, saturationDeltaFactor);
    } else {
        // Without an effect the small buffer is used as it is, and drawing it into the larger
        // context does the enlarging. `reduced` must not be read after this move.
        effect = std::move(reduced);
    }
    const auto effectImage = effect.makeImage();
    if (!effectImage) return nullptr;

    // Composed upright in a bitmap (y upward) at the screen's scale.
    const CGSize points{double(width), double(height)};
    auto context = platform::CGContext::createBitmap(size_t(std::ceil(points.width * scale)),
                                                     size_t(std::ceil(points.height * scale)));
    if (!context) return nullptr;
    const CGRect all{{0, 0}, {double(context->width()), double(context->height())}};
    context->drawImage(all, *effectImage);
    if (hasBlur) {
        // Saving and restoring the state confines the mask's clip to this draw, so the tint below
        // still covers the whole bitmap.
        context->saveGState();
        if (mask) context->clipToMask(all, *mask);
        context->drawImage(all, *effectImage);
        context->restoreGState();
    }
    if (tintColor) {
        context->setFillColor(*tintColor);
        context->fillRect(all);
    }
    // At scale 3, a `resize` width of 540 gives 135 points backed by 405 pixels.
    return UIImage::imageWithCGImage(context->makeImage(), scale);
}

std::shared_ptr<UIImage> applyBlurStyle(const std::shared_ptr<UIImage>& image, BlurStyle style) {
    if (!image) return nullptr;
    // Taking the pixels upright means the result needs no orientation passed along with it.
    const auto pixels = image->uprightCGImage();
    if (!pixels) return nullptr;
    const Preset preset = presetFor(style);
    auto effect = vImageBuffer::fromImage(*pixels);
    // The blur must be complete before the finishing pass, which overwrites this buffer pixel by
    // pixel and still needs `pixels` unblurred.
    platform::ImageEffects::boxBlur(effect, boxSizeForRadius(preset.radius * screenScale()));
    finishPreset(effect, *pixels, preset.saturation, preset.tint);
    auto result = effect.makeImage(pixels->hasAlpha());
    if (!result) return nullptr;
    return UIImage::imageWithCGImage(result, image->scale());
}

}  // namespace HUDImageEffects
