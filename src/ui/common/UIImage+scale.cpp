/*
 * Scales pictures by drawing their stored pixels into a new bitmap, turning them upright on the
 * way. The functions in the scale namespace choose either a proportional factor or a forced size,
 * pass it to CreateCGImageFromUIImageScaled, and wrap the pixels that come back as an image at the
 * main screen's scale. A null from the drawing step passes straight through to the caller.
 */
#include "ui/common/UIImage+scale.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGeometry.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIScreen.h"

using platform::CGAffineTransform;
using platform::CGSize;
using platform::UIImage;
using platform::UIImageOrientation;

namespace {

// The quarter-turn orientations: their upright width is the stored height, and the reverse.
bool transposed(UIImageOrientation o) {
    return o == UIImageOrientation::Left || o == UIImageOrientation::Right || o == UIImageOrientation::LeftMirrored ||
           o == UIImageOrientation::RightMirrored;
}

// The matrix that draws the stored pixels upright in a dw x dh drawing.
CGAffineTransform uprightMatrix(UIImageOrientation o, double dw, double dh) {
    // dw and dh are the sides before turning, and the last two numbers shift the turned picture
    // back to start at 0. With Left, dw 40 and dh 30, the corner (0, 0) goes to (30, 0) and (40,
    // 30) goes to (0, 40), which fills a context 30 wide and 40 high.
    switch (o) {
    case UIImageOrientation::Down: return {-1, 0, 0, -1, dw, dh};
    case UIImageOrientation::Left: return {0, 1, -1, 0, dh, 0};
    case UIImageOrientation::Right: return {0, -1, 1, 0, 0, dw};
    case UIImageOrientation::UpMirrored: return {-1, 0, 0, 1, dw, 0};
    case UIImageOrientation::DownMirrored: return {1, 0, 0, -1, 0, dh};
    case UIImageOrientation::LeftMirrored: return {0, -1, -1, 0, dh, dw};
    case UIImageOrientation::RightMirrored: return {0, 1, 1, 0, 0, 0};
    case UIImageOrientation::Up: break;
    }
    return {};
}

std::shared_ptr<UIImage> screenImage(const std::shared_ptr<platform::CGImage>& pixels) {
    if (!pixels) return nullptr;
    return UIImage::imageWithCGImage(pixels, platform::UIScreen::mainScreen()->scale());
}

}  // namespace

namespace scale {

std::shared_ptr<UIImage> scaleToSize(const std::shared_ptr<UIImage>& image, CGSize size) {
    if (!image) return nullptr;
    // The factor comes from points but is applied to pixels. A 100 x 50 point picture at scale 2
    // has 200 x 100 pixels; fitted into 50 x 50 the factor is 0.5, which gives 100 x 50 pixels.
    const float factor = GetScaleForProportionalResize(image->size(), size, false, false);
    return screenImage(CreateCGImageFromUIImageScaled(image, factor, 0, 0));
}

std::shared_ptr<UIImage> scaleToForceSize(const std::shared_ptr<UIImage>& image, CGSize size) {
    // Infinity and NaN must be stopped here, because converting them to int is undefined.
    // Fractions are cut off, so 99.7 becomes 99.
    if (!image || !std::isfinite(size.width) || !std::isfinite(size.height)) return nullptr;
    return screenImage(CreateCGImageFromUIImageScaled(image, 1, int(size.width), int(size.height)));
}

std::shared_ptr<UIImage> scaleToSizeWithForceOption(const std::shared_ptr<UIImage>& image, CGSize size, bool force) {
    return force ? scaleToForceSize(image, size) : scaleToSize(image, size);
}

}  // namespace scale

float GetScaleForProportionalResize(CGSize size, CGSize target, bool onlyScaleDown, bool maximize) {
    // Avoids dividing by zero; a factor of 0 later gives an empty drawing, and so null.
    if (size.width == 0 || size.height == 0) return 0;
    const double horizontal = target.width / size.width;
    const double vertical = target.height / size.height;
    // From 200 x 100 to 100 x 100 the ratios are 0.5 and 1: the smaller fits the whole picture
    // inside, the larger covers the target.
    double factor = maximize ? std::max(horizontal, vertical) : std::min(horizontal, vertical);
    if (onlyScaleDown) factor = std::min(factor, 1.0);
    return float(factor);
}

std::shared_ptr<platform::CGContext> CreateCGBitmapContextForWidthAndHeight(
    unsigned width, unsigned height, std::optional<platform::CGColorSpaceModel> colorSpace,
    std::optional<platform::CGImageAlphaInfo> bitmapInfo) {
    return platform::CGContext::createBitmap(width, height, colorSpace.value_or(platform::CGColorSpaceModel::RGB),
                                             bitmapInfo.value_or(platform::CGImageAlphaInfo::PremultipliedFirst));
}

std::shared_ptr<platform::CGImage> CreateCGImageFromUIImageScaled(const std::shared_ptr<UIImage>& image,
                                                                  float scaleFactor, int newWidth, int newHeight) {
    const auto pixels = image ? image->cgImage() : nullptr;
    if (!pixels || !std::isfinite(scaleFactor)) return nullptr;
    const auto o = image->imageOrientation();
    double dw = std::trunc(double(pixels->width()) * scaleFactor);
    double dh = std::trunc(double(pixels->height()) * scaleFactor);
    // A single zero side still counts as a given size and ends in null below; the factor decides
    // when both are zero.
    if (newWidth != 0 || newHeight != 0) {
        const double s = image->scale();
        // The requested size describes the upright picture, so a quarter turn swaps it back to the
        // stored sides. For Right, 30 x 40 points at scale 2 give dw 80 and dh 60, and the context
        // is 60 x 80.
        dw = transposed(o) ? newHeight * s : newWidth * s;
        dh = transposed(o) ? newWidth * s : newHeight * s;
    }
    // Written as negated comparisons so that NaN fails too, and placed before the casts to
    // unsigned types.
    if (!(dw >= 1) || !(dh >= 1) || !platform::CGImageSizeIsAllowed(size_t(dw), size_t(dh))) return nullptr;
    auto context = transposed(o) ? CreateCGBitmapContextForWidthAndHeight(unsigned(dh), unsigned(dw), {}, {})
                                 : CreateCGBitmapContextForWidthAndHeight(unsigned(dw), unsigned(dh), {}, {});
    if (!context) return nullptr;
    context->setBlendMode(platform::CGBlendMode::Copy);
    // The matrix has to be in place before drawing, since it affects just what is drawn after it.
    if (o != UIImageOrientation::Up) context->concatCTM(uprightMatrix(o, dw, dh));
    context->drawImage({{0, 0}, {dw, dh}}, *pixels);
    return context->makeImage();
}
