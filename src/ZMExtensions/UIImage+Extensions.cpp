/*
 * Makes new pictures by drawing into off-screen contexts or cutting bitmaps. Most operations work
 * out a size or ratio and hand a drawing step to one shared helper, which opens the context, runs
 * the step and takes the picture; the square cut and the grey copy work on the bitmap directly.
 * Null passes through as the answer for input that can't be drawn, so operations can be chained
 * without checks between them. Sizes are in points, and the scale chosen at each step decides how
 * many pixels they become.
 */
#include "ZMExtensions/UIImage+Extensions.h"

#include <algorithm>
#include <cmath>

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIView.h"

namespace zm {

using platform::CGRect;
using platform::CGSize;
using platform::UIImage;

namespace {

bool drawable(CGSize size) {
    // The finite tests matter because callers compute sizes by division and multiplication; NaN
    // and infinity end here as well as zero and negative sides.
    return std::isfinite(size.width) && std::isfinite(size.height) && size.width > 0 && size.height > 0;
}

// Runs `draw` in a fresh image context and answers its picture; null when no
// context could be made.
template <class Draw>
std::shared_ptr<UIImage> drawImage(CGSize size, double scale, Draw draw) {
    if (!drawable(size)) return nullptr;
    // Not opaque, so whatever the drawing step leaves uncovered stays transparent.
    platform::UIGraphicsBeginImageContextWithOptions(size, false, scale);
    std::shared_ptr<UIImage> result;
    if (auto context = platform::UIGraphicsGetCurrentContext()) {
        draw(*context);
        result = platform::UIGraphicsGetImageFromCurrentImageContext();
    }
    // Stands outside the test so that the begin call is matched even when there was no context.
    // The picture has to be taken before this, while the context is still current.
    platform::UIGraphicsEndImageContext();
    return result;
}

// The image drawn into a new size (aspect kept by the caller) at scale 1.
std::shared_ptr<UIImage> drawScaled(const std::shared_ptr<UIImage>& image, double ratio) {
    // Also catches a requested size of zero or less, which reaches this point as a ratio of zero
    // or less.
    if (!image || !std::isfinite(ratio) || ratio <= 0) return nullptr;
    const CGSize size{image->size().width * ratio, image->size().height * ratio};
    return drawImage(size, 1.0, [&](platform::CGContext&) { image->drawInRect({{0, 0}, size}); });
}

}  // namespace

std::shared_ptr<UIImage> imageWithColor(const platform::UIColor& color, CGSize size) {
    // On a screen of scale 2, a size of 1 x 1 is drawn as 2 x 2 pixels, and the image returned
    // measures 2 x 2 points.
    auto drawn = drawImage(size, platform::UIScreen::mainScreen()->scale(), [&](platform::CGContext& context) {
        context.setFillColor(color);
        context.fillRect({{0, 0}, size});
    });
    // Made from the bitmap alone: scale 1, one point per pixel.
    return drawn ? UIImage::imageWithCGImage(drawn->cgImage(), 1.0) : nullptr;
}

std::shared_ptr<UIImage> squareImage(const std::shared_ptr<UIImage>& image) {
    if (!image) return nullptr;
    auto bitmap = image->cgImage();
    if (!bitmap) return nullptr;
    const CGSize size = image->size();
    const double side = std::min(size.width, size.height);
    // The cut is in the bitmap's pixels as given, scale and orientation not applied.
    const CGRect cut{{(size.width - side) / 2, (size.height - side) / 2}, {side, side}};
    auto square = platform::CGImage::createWithImageInRect(bitmap, cut);
    if (!square) return nullptr;
    // The bitmap was cut as stored, unrotated, so the orientation has to be passed on for the
    // square to show the same way up as the source.
    return UIImage::imageWithCGImage(square, platform::UIScreen::mainScreen()->scale(), image->imageOrientation());
}

std::shared_ptr<UIImage> squareImageTo(const std::shared_ptr<UIImage>& image, CGSize size) {
    return resizeImage(squareImage(image), size);
}

std::shared_ptr<UIImage> resizeImage(const std::shared_ptr<UIImage>& image, CGSize size) {
    // The size check also keeps the divisions below away from zero.
    if (!image || !drawable(image->size())) return nullptr;
    // The smaller ratio makes both sides fit: 400 x 200 into 100 x 100 gives min(0.25, 0.5) =
    // 0.25, so 100 x 50.
    const double ratio = std::min(size.width / image->size().width, size.height / image->size().height);
    return drawScaled(image, ratio);
}

std::shared_ptr<UIImage> resizeImageWithMinValue(const std::shared_ptr<UIImage>& image, double minValue) {
    if (!image || !drawable(image->size())) return nullptr;
    const double w = image->size().width;
    const double h = image->size().height;
    // The shorter side becomes minValue and the other follows in proportion: 400 x 200 with 50
    // gives 100 x 50. Both ratios below are then equal apart from rounding.
    const CGSize target = w >= h ? CGSize{w * minValue / h, minValue} : CGSize{minValue, h * minValue / w};
    return drawScaled(image, std::min(target.width / w, target.height / h));
}

std::shared_ptr<UIImage> combinePicture(const std::shared_ptr<UIImage>& left, const std::shared_ptr<UIImage>& right,
                                        CGSize size) {
    platform::assertMainQueue();
    auto canvas = std::make_shared<platform::UIView>(CGRect{{0, 0}, size});
    const double half = size.width / 2;
    auto leftView = std::make_shared<platform::UIImageView>(left);
    leftView->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
    // Aspect fill can make the picture larger than its view; without clipping it would spill into
    // the other half.
    leftView->setClipsToBounds(true);
    leftView->setFrame({{0, 0}, {half, size.height}});
    canvas->addSubview(leftView);
    auto rightView = std::make_shared<platform::UIImageView>(right);
    rightView->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
    rightView->setClipsToBounds(true);
    rightView->setFrame({{half, 0}, {half, size.height}});
    canvas->addSubview(rightView);
    // The canvas is never put on screen; it exists only to be rendered. An empty size is turned
    // into null by the capture.
    return captureView(canvas);
}

std::shared_ptr<UIImage> captureView(const std::shared_ptr<platform::UIView>& view) {
    platform::assertMainQueue();
    if (!view) return nullptr;
    return drawImage(view->bounds().size, platform::UIScreen::mainScreen()->scale(),
                     [&](platform::CGContext& context) { view->layer()->renderInContext(context); });
}

std::shared_ptr<UIImage> coloredImage(const std::shared_ptr<UIImage>& image, const platform::UIColor& color) {
    if (!image) return nullptr;
    auto mask = image->cgImage();
    if (!mask) return nullptr;
    const CGSize size = image->size();
    return drawImage(size, image->scale(), [&](platform::CGContext& context) {
        // Flipped so that the bitmap lies upright as the mask.
        context.translateCTM(0, size.height);
        context.scaleCTM(1, -1);
        context.setBlendMode(platform::CGBlendMode::Normal);
        const CGRect rect{{0, 0}, size};
        // Has to precede the fill, which covers the whole rectangle and gets the image's shape
        // only from this clip.
        context.clipToMask(rect, *mask);
        context.setFillColor(color);
        context.fillRect(rect);
    });
}

std::shared_ptr<UIImage> grayScaleImage(const std::shared_ptr<UIImage>& image) {
    if (!image) return nullptr;
    auto bitmap = image->cgImage();
    if (!bitmap) return nullptr;
    const double w = std::trunc(image->size().width);
    const double h = std::trunc(image->size().height);
    // Written as a negated test so that NaN fails too. Sides under one point have been cut to 0
    // and are refused here.
    if (!(w >= 1 && h >= 1)) return nullptr;
    auto context = platform::CGContext::createBitmap(static_cast<size_t>(w), static_cast<size_t>(h),
                                                     platform::CGColorSpaceModel::Gray, platform::CGImageAlphaInfo::None);
    if (!context) return nullptr;
    // Stretches the whole bitmap over the point size, so 20 x 20 pixels at scale 2 become 10 x 10.
    context->drawImage({{0, 0}, {w, h}}, *bitmap);
    return UIImage::imageWithCGImage(context->makeImage(), 1.0);
}

}  // namespace zm
