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
    case BlurStyle::ExtraDark: break;
    }
    return {20, UIColor::colorWithWhite(0.0, 0.8), 1.3};
}

double screenScale() {
    const double scale = platform::UIScreen::mainScreen()->scale();
    return scale > 0 ? scale : 1;
}

// `top` laid over `bottom` (premultiplied source over), into `top`.
void layOver(vImageBuffer& top, const vImageBuffer& bottom) {
    uint32_t* t = top.data();
    const uint32_t* b = bottom.data();
    for (size_t i = 0, n = top.width() * top.height(); i < n; ++i) {
        const uint32_t alpha = t[i] >> 24;
        if (alpha == 255) continue;
        const uint32_t keep = 255 - alpha;
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const uint32_t channel = ((t[i] >> shift) & 0xff) + (((b[i] >> shift) & 0xff) * keep + 127) / 255;
            out |= std::min<uint32_t>(channel, 255) << shift;
        }
        t[i] = out;
    }
}

}  // namespace

uint32_t boxSizeForRadius(double radius) { return platform::ImageEffects::boxSideForRadius(radius); }

std::shared_ptr<UIImage> applyBlurWithCrop(const std::shared_ptr<UIImage>& image, const CGRect& crop, CGSize resize,
                                           double blurRadius, const std::optional<UIColor>& tintColor,
                                           double saturationDeltaFactor, const std::shared_ptr<UIImage>& maskImage) {
    if (!image) return nullptr;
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
    const double reducedWidth = std::isfinite(resize.width) ? std::trunc(resize.width) : 0;
    const double reducedHeight = std::isfinite(resize.height) ? std::trunc(resize.height) : 0;
    const auto width = size_t(std::max(0.0, reducedWidth)) / 4;
    const auto height = size_t(std::max(0.0, reducedHeight)) / 4;
    if (!cropped || width == 0 || height == 0 || !platform::CGImageSizeIsAllowed(width, height)) {
        DDLogError("*** error: nothing to blur in the crop of {}", static_cast<const void*>(image.get()));
        return nullptr;
    }
    vImageBuffer reduced(width, height);
    platform::vImageScale_ARGB8888(vImageBuffer::fromImage(*cropped), reduced, platform::kvImageNoFlags);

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
        context->saveGState();
        if (mask) context->clipToMask(all, *mask);
        context->drawImage(all, *effectImage);
        context->restoreGState();
    }
    if (tintColor) {
        context->setFillColor(*tintColor);
        context->fillRect(all);
    }
    return UIImage::imageWithCGImage(context->makeImage(), scale);
}

std::shared_ptr<UIImage> applyBlurStyle(const std::shared_ptr<UIImage>& image, BlurStyle style) {
    if (!image) return nullptr;
    const auto pixels = image->uprightCGImage();
    if (!pixels) return nullptr;
    const Preset preset = presetFor(style);
    const auto original = vImageBuffer::fromImage(*pixels);
    auto effect = original;
    platform::ImageEffects::boxBlur(effect, boxSizeForRadius(preset.radius * screenScale()));
    platform::ImageEffects::saturate(effect, preset.saturation);
    layOver(effect, original);
    platform::ImageEffects::tint(effect, preset.tint);
    auto result = effect.makeImage(pixels->hasAlpha());
    if (!result) return nullptr;
    return UIImage::imageWithCGImage(result, image->scale());
}

}  // namespace HUDImageEffects
