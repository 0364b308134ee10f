/*
 * Derives new pictures by drawing into fresh bitmap contexts, never into the source.
 * transparentBorderImage chains the others: imageWithAlpha supplies the pixels, which are drawn
 * into an enlarged bitmap and then cut by the mask from newBorderMask. imageByApplyingAlpha stands
 * apart, since it sizes its bitmap from the picture's size and the device's scale, not from the
 * pixel counts.
 */
#include "media/UIImage+Alpha.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"
#include "platform/foundation/DeviceProfile.h"

using platform::CGContext;
using platform::CGImage;
using platform::CGRect;
using platform::CGSize;
using platform::UIImage;

namespace Alpha {

bool hasAlpha(const std::shared_ptr<UIImage>& image) {
    const auto pixels = image ? image->cgImage() : nullptr;
    if (!pixels) return false;
    // Only the pixel format counts: a fully opaque picture stored with an alpha channel still
    // answers true.
    switch (pixels->alphaInfo()) {
    case platform::CGImageAlphaInfo::PremultipliedLast:
    case platform::CGImageAlphaInfo::PremultipliedFirst:
    case platform::CGImageAlphaInfo::Last:
    case platform::CGImageAlphaInfo::First: return true;
    default: return false;
    }
}

std::shared_ptr<UIImage> imageWithAlpha(const std::shared_ptr<UIImage>& image) {
    if (!image) return nullptr;
    if (hasAlpha(image)) return image;
    const auto pixels = image->cgImage();
    if (!pixels) return nullptr;
    auto context = CGContext::createBitmap(pixels->width(), pixels->height());
    if (!context) return nullptr;
    // The stored pixels are drawn as they lie, without applying the picture's orientation.
    context->drawImage({{0, 0}, {double(pixels->width()), double(pixels->height())}}, *pixels);
    return UIImage::imageWithCGImage(context->makeImage(), image->scale());
}

std::shared_ptr<CGImage> newBorderMask(long border, CGSize size) {
    // The negated comparison also refuses NaN, along with sizes below 1 that the cast would cut to
    // 0.
    if (!(size.width >= 1) || !(size.height >= 1)) return nullptr;
    auto context = CGContext::createBitmap(size_t(size.width), size_t(size.height), platform::CGColorSpaceModel::Gray,
                                           platform::CGImageAlphaInfo::None);
    if (!context) return nullptr;
    context->setFillColor(platform::UIColor::blackColor());
    context->fillRect({{0, 0}, size});
    context->setFillColor(platform::UIColor::whiteColor());
    const double b = double(border);
    // White goes over the black fill: a border of 2 in a 10 by 8 mask leaves a 6 by 4 white
    // rectangle at (2, 2).
    context->fillRect({{b, b}, {size.width - 2 * b, size.height - 2 * b}});
    return context->makeImage();
}

std::shared_ptr<UIImage> transparentBorderImage(const std::shared_ptr<UIImage>& image, long border) {
    const auto withAlpha = imageWithAlpha(image);
    const auto pixels = withAlpha ? withAlpha->cgImage() : nullptr;
    if (!pixels || border < 0) return nullptr;
    // The border counts on both sides: 100 by 50 pixels with a border of 10 give 120 by 70.
    const CGSize size{double(pixels->width()) + 2.0 * double(border), double(pixels->height()) + 2.0 * double(border)};
    auto context = CGContext::createBitmap(size_t(size.width), size_t(size.height));
    if (!context) return nullptr;
    context->drawImage({{double(border), double(border)}, {double(pixels->width()), double(pixels->height())}},
                       *pixels);
    const auto masked = CGImage::createWithMask(context->makeImage(), newBorderMask(border, size));
    if (!masked) return nullptr;
    // The orientation is read from `image`, because the copy imageWithAlpha may have made no
    // longer carries it.
    return UIImage::imageWithCGImage(masked, image->scale(), image->imageOrientation());
}

std::shared_ptr<UIImage> imageByApplyingAlpha(const std::shared_ptr<UIImage>& image, double alpha) {
    if (!image || !image->cgImage()) return nullptr;
    const double scale = platform::DeviceProfile::current().scale;
    auto context = CGContext::createImageContext(image->size(), false, scale);
    if (!context) return nullptr;
    // Over an empty context Multiply has nothing to darken, so the colours stay and only the
    // opacity changes. An alpha of 1.5 counts as 1.
    image->drawInContext(*context, {{0, 0}, image->size()}, platform::CGBlendMode::Multiply,
                         std::clamp(alpha, 0.0, 1.0));
    return UIImage::imageWithCGImage(context->makeImage(), scale);
}

}  // namespace Alpha
