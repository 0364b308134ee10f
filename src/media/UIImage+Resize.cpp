/*
 * Scales, cuts and redraws pictures by drawing their stored pixels into fresh bitmaps. A content
 * mode is turned into a ratio, the ratio into a new size, and the size with the picture's
 * orientation into a transform that a single drawing routine applies. The thumbnail path runs
 * through that chain first and then cuts, borders and rounds what was drawn. Nothing is kept
 * between calls, so the order inside each function is the only order that matters.
 */
#include "media/UIImage+Resize.h"

#include <cmath>
#include <numbers>

#include "media/UIImage+Alpha.h"
#include "media/UIImage+RoundedCorner.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"
#include "platform/log/DDLog.h"
#include "platform/foundation/DeviceProfile.h"

using platform::CGAffineTransform;
using platform::CGInterpolationQuality;
using platform::CGRect;
using platform::CGSize;
using platform::UIImage;
using platform::UIImageOrientation;
using platform::UIViewContentMode;

namespace Resize {
namespace {

// A quarter turn means the stored pixels lie on their side: a photo shown as 300 x 400 with
// orientation Right is stored as 400 x 300.
bool transposed(UIImageOrientation orientation) {
    return orientation == UIImageOrientation::Left || orientation == UIImageOrientation::Right ||
           orientation == UIImageOrientation::LeftMirrored || orientation == UIImageOrientation::RightMirrored;
}

}  // namespace

// Infinity would pass a plain > 0 test, so finiteness is asked for as well; callers divide by
// these sizes or cast them to size_t.
bool isDrawableSize(CGSize size) {
    return std::isfinite(size.width) && std::isfinite(size.height) && size.width > 0 && size.height > 0;
}

std::shared_ptr<UIImage> thumbnailImage(const std::shared_ptr<UIImage>& image, long thumbnailSize, long borderSize,
                                        long cornerRadius, CGInterpolationQuality quality) {
    const double t = double(thumbnailSize);
    // Aspect fill brings one side to t and leaves the other at least t, so the square fits inside:
    // 400 x 300 with t = 100 becomes 134 x 100 pixels at scale 1.
    auto resized = resizedImageWithContentMode(image, UIViewContentMode::ScaleAspectFill, {t, t}, quality);
    if (!resized) return nullptr;
    // Rounding keeps the square on whole pixels: (134 - 100) / 2 = 17 across and 0 down.
    const CGRect square{{std::round((resized->size().width - t) / 2), std::round((resized->size().height - t) / 2)},
                        {t, t}};
    auto cropped = croppedImage(resized, square, 1);
    // The border has to be there before the rounding, because roundedCornerImage insets its clip
    // by the same borderSize; without it the clip would cut into the picture itself.
    if (borderSize != 0) cropped = Alpha::transparentBorderImage(cropped, borderSize);
    return RoundedCorner::roundedCornerImage(cropped, cornerRadius, borderSize);
}

std::shared_ptr<UIImage> resizedImageWithContentMode(const std::shared_ptr<UIImage>& image,
                                                     UIViewContentMode contentMode, CGSize bounds,
                                                     CGInterpolationQuality quality) {
    if (!image || !isDrawableSize(image->size())) return nullptr;
    // For 400 x 300 into 100 x 100 the ratios are 0.25 and 0.333: fit gives 100 x 75, fill 133.3 x
    // 100.
    const double horizontal = bounds.width / image->size().width;
    const double vertical = bounds.height / image->size().height;
    double ratio = 0;
    if (contentMode == UIViewContentMode::ScaleAspectFit) {
        ratio = std::min(horizontal, vertical);
    } else if (contentMode == UIViewContentMode::ScaleAspectFill) {
        ratio = std::max(horizontal, vertical);
    } else {
        DDLogError("Unsupported content mode: {}", int(contentMode));
        return nullptr;
    }
    return resizedImage(image, {image->size().width * ratio, image->size().height * ratio}, quality);
}

std::shared_ptr<UIImage> resizedImage(const std::shared_ptr<UIImage>& image, CGSize newSize,
                                      CGInterpolationQuality quality) {
    if (!image) return nullptr;
    // newSize is the size as shown. The transform and the swap flag must come from the same
    // orientation, or the turned rectangle would not cover the bitmap.
    return resizedImageTransformDrawTransposed(image, newSize, transformForOrientation(image, newSize),
                                               transposed(image->imageOrientation()), quality);
}

std::shared_ptr<UIImage> resizedImageTransformDrawTransposed(const std::shared_ptr<UIImage>& image, CGSize newSize,
                                                             const CGAffineTransform& transform, bool transpose,
                                                             CGInterpolationQuality quality) {
    const auto pixels = image ? image->cgImage() : nullptr;
    if (!pixels || !isDrawableSize(newSize)) return nullptr;
    // Points times scale are pixels: 133.33 grows to 134, while 100.0000001 stays 100 because the
    // tolerance is taken off before rounding up.
    const double scale = image->scale();
    // The target made integral (outward), tolerant of rounding noise.
    const double width = std::ceil(newSize.width * scale - 1e-6), height = std::ceil(newSize.height * scale - 1e-6);
    if (width < 1 || height < 1 || !platform::CGImageSizeIsAllowed(size_t(width), size_t(height))) return nullptr;
    auto context = platform::CGContext::createBitmap(size_t(width), size_t(height));
    if (!context) return nullptr;
    // The transform acts only on later drawing, so it must be set before drawImage.
    context->concatCTM(transform);
    context->setInterpolationQuality(quality);
    // The rectangle is measured along the picture's own axes, which the transform then turns.
    // After a quarter turn its width runs along the bitmap's height, hence the swapped sides; the
    // bitmap itself keeps width x height.
    context->drawImage(transpose ? CGRect{{0, 0}, {height, width}} : CGRect{{0, 0}, {width, height}}, *pixels);
    return UIImage::imageWithCGImage(context->makeImage(), scale);
}

// Each step is put in front of the earlier ones, so a point is mirrored first, then turned about
// the origin, then shifted back into the bitmap. For Left with w = 300 and h = 400, the corner
// (400, 300) turns to (-300, 400) and shifts to (0, 400). Up passes both switches untouched and
// yields the identity.
CGAffineTransform transformForOrientation(const std::shared_ptr<UIImage>& image, CGSize newSize) {
    CGAffineTransform transform = platform::CGAffineTransformIdentity;
    if (!image) return transform;
    const double w = newSize.width, h = newSize.height;
    switch (image->imageOrientation()) {
    case UIImageOrientation::Down:
    case UIImageOrientation::DownMirrored:
        transform = platform::CGAffineTransformTranslate(transform, w, h);
        transform = platform::CGAffineTransformRotate(transform, std::numbers::pi);
        break;
    case UIImageOrientation::Left:
    case UIImageOrientation::LeftMirrored:
        transform = platform::CGAffineTransformTranslate(transform, w, 0);
        transform = platform::CGAffineTransformRotate(transform, std::numbers::pi / 2);
        break;
    case UIImageOrientation::Right:
    case UIImageOrientation::RightMirrored:
        transform = platform::CGAffineTransformTranslate(transform, 0, h);
        transform = platform::CGAffineTransformRotate(transform, -std::numbers::pi / 2);
        break;
    default: break;
    }
    switch (image->imageOrientation()) {
    case UIImageOrientation::UpMirrored:
    case UIImageOrientation::DownMirrored:
        // Flips x to w - x; the shift brings the negated values back into range.
        transform = platform::CGAffineTransformTranslate(transform, w, 0);
        transform = platform::CGAffineTransformScale(transform, -1, 1);
        break;
    case UIImageOrientation::LeftMirrored:
    case UIImageOrientation::RightMirrored:
        // The picture's own x axis spans h here because of the quarter turn, so the flip is x to h
        // - x.
        transform = platform::CGAffineTransformTranslate(transform, h, 0);
        transform = platform::CGAffineTransformScale(transform, -1, 1);
        break;
    default: break;
    }
    return transform;
}

std::shared_ptr<UIImage> croppedImage(const std::shared_ptr<UIImage>& image, const CGRect& bounds, double scale) {
    const auto pixels = image ? image->cgImage() : nullptr;
    // Written as a negation so that a NaN scale is refused too.
    if (!pixels || !(scale > 0)) return nullptr;
    // The rectangle follows the stored pixels and takes no account of orientation. With scale 2, a
    // 50 x 50 cut at (10, 20) reads 100 x 100 pixels at (20, 40).
    const CGRect scaled{{bounds.origin.x * scale, bounds.origin.y * scale},
                        {bounds.size.width * scale, bounds.size.height * scale}};
    auto cut = platform::CGImage::createWithImageInRect(pixels, scaled);
    if (!cut) return nullptr;
    return UIImage::imageWithCGImage(cut, scale);
}

std::shared_ptr<UIImage> imageWithImageScaledToSize(const std::shared_ptr<UIImage>& image, CGSize size) {
    if (!image || !isDrawableSize(size)) return nullptr;
    const double scale = platform::DeviceProfile::current().scale;
    auto context = platform::CGContext::createImageContext(size, false, scale);
    if (!context) return nullptr;
    // The picture fills the whole target, so its proportions change when those of the size differ.
    image->drawInContext(*context, {{0, 0}, size}, platform::CGBlendMode::Normal, 1);
    return UIImage::imageWithCGImage(context->makeImage(), scale);
}

}  // namespace Resize
