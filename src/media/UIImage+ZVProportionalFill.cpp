/*
 * Brings pictures to a target size either by scaling them whole or by cutting out the part that
 * covers the target. imageToFitSize chooses the route: two methods go to the whole-picture
 * functions, the rest work out a rectangle of stored pixels, cut it and draw it over the full
 * target. imageToFitSizeSlow takes a third way, drawing the whole picture centred with empty
 * margins. Pictures built here carry the screen's scale, not that of their source.
 */
#include "media/UIImage+ZVProportionalFill.h"

#include <algorithm>
#include <cmath>

#include "media/iOSMacImage.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"
#include "platform/log/DDLog.h"

using platform::CGRect;
using platform::CGSize;
using platform::UIImage;

namespace ZVProportionalFill {
namespace {

double screenScale() { return platform::DeviceProfile::current().scale; }

// Guards the divisions by a size and the casts to size_t further down; infinity needs its own test
// because it is greater than 0.
bool drawable(CGSize size) {
    return std::isfinite(size.width) && std::isfinite(size.height) && size.width > 0 && size.height > 0;
}

// Nearest whole number, halves away from zero, in single precision.
float roundAway(float value) { return std::round(value); }

}  // namespace

std::shared_ptr<UIImage> scaleToSize(const std::shared_ptr<UIImage>& image, CGSize size) {
    if (!image || !drawable(size) || !drawable(image->size())) return nullptr;
    // The ratio compares points but is applied to pixels. A 100 x 50 point picture of scale 2 has
    // 200 x 100 pixels; for a size of 50 x 50 the factor is 0.5 and the result 100 x 50 pixels.
    const double factor = std::min(size.width / image->size().width, size.height / image->size().height);
    auto upright = image->uprightCGImage();
    if (!upright) return nullptr;
    const double width = std::trunc(double(upright->width()) * factor);
    const double height = std::trunc(double(upright->height()) * factor);
    // A very thin picture can lose a side to the truncation: 1000 x 1 at factor 0.1 has height 0
    // and gives null.
    if (!(width >= 1 && height >= 1)) return nullptr;
    auto context = platform::CGContext::createBitmap(size_t(width), size_t(height));
    if (!context) return nullptr;
    // Copy writes the picture's pixels, alpha included, in place of what the bitmap holds instead
    // of blending with it.
    context->setBlendMode(platform::CGBlendMode::Copy);
    context->drawImage({{0, 0}, {width, height}}, *upright);
    return UIImage::imageWithCGImage(context->makeImage(), screenScale());
}

std::shared_ptr<UIImage> scaleToForceSize(const std::shared_ptr<UIImage>& image, CGSize size) {
    return iOSMacImage::resizeImage(image, size);
}

// The method is a plain int, so values outside the enum can arrive; they reach the default case
// and keep both offsets at 0.
std::shared_ptr<UIImage> imageToFitSize(const std::shared_ptr<UIImage>& image, CGSize size, int method) {
    if (method == Scale) return scaleToSize(image, size);
    if (method == Force) return scaleToForceSize(image, size);
    if (!image || !drawable(size) || !drawable(image->size())) return nullptr;
    auto pixels = image->cgImage();
    if (!pixels) return nullptr;

    // The arithmetic is in single precision on purpose: the offsets it
    // rounds are those of the pictures stored so far.
    const float k = image->scale() > 0 ? float(image->scale()) : 1.0f;
    const float tw = float(size.width);
    const float th = float(size.height);
    // Point size times scale gives the displayed size in pixels.
    const float sw = float(image->size().width) * k;
    const float sh = float(image->size().height) * k;
    const float rs = sw / sh;
    const float rt = tw / th;
    // The side with the spare length is the one to be cut. For 400 x 200 into 100 x 100, rs = 2
    // exceeds rt = 1, so the picture is scaled to 200 x 100 with scale = 0.5, and only its width
    // overhangs.
    const bool sourceWider = rs > rt;
    const float scaledWidth = sourceWider ? th * rs : tw;
    const float scaledHeight = sourceWider ? th : tw / rs;
    const float scale = scaledHeight / sh;
    float x = 0, y = 0;
    switch (method) {
    // Half the overhang goes on each side: x = (200 - 100) / 2 = 50 in the example.
    case Crop:
        x = roundAway((scaledWidth - tw) / 2);
        y = roundAway((scaledHeight - th) / 2);
        break;
    // An offset of 0 on the overhanging axis keeps the left or top edge; the other axis has no
    // overhang to share out.
    case CropStart:
        if (sourceWider) y = roundAway((scaledHeight - th) / 2);
        break;
    // The full overhang is skipped, x = 100 in the example; for a taller picture it is y that
    // takes it.
    case CropEnd:
        if (sourceWider) {
            x = roundAway(scaledWidth - tw);
            y = roundAway((scaledHeight - th) / 2);
        } else {
            x = roundAway((scaledWidth - tw) / 2);
            y = roundAway(scaledHeight - th);
        }
        break;
    default: break;
    }
    // Dividing by scale leads from the scaled picture back to source pixels: the Crop example cuts
    // 200 x 200 at (100, 0).
    const CGRect source{{x / scale, y / scale}, {tw / scale, th / scale}};

    std::shared_ptr<UIImage> result;
    auto cut = platform::CGImage::createWithImageInRect(pixels, source);
    // The cut pixels are still as stored, so the orientation is passed along for drawInContext to
    // apply.
    auto piece = cut ? UIImage::imageWithCGImage(cut, screenScale(), image->imageOrientation()) : nullptr;
    if (auto context = platform::CGContext::createImageContext(size, false, screenScale())) {
        // With no piece nothing is drawn, and the answer is an empty picture of the size, not
        // null.
        if (piece) piece->drawInContext(*context, {{0, 0}, size}, platform::CGBlendMode::Normal, 1);
        result = UIImage::imageWithCGImage(context->makeImage(), screenScale());
    } else if (cut) {
        // No image context: a plain bitmap of the size in whole pixels.
        const double w = std::trunc(size.width);
        const double h = std::trunc(size.height);
        if (w >= 1 && h >= 1) {
            if (auto bitmap = platform::CGContext::createBitmap(size_t(w), size_t(h))) {
                bitmap->drawImage({{0, 0}, {w, h}}, *cut);
                result = UIImage::imageWithCGImage(bitmap->makeImage(), screenScale());
            }
        }
    }
    if (result) {
        DDLogInfo("imageToFitSize sizeOUT: {} x {} -- orientation: {}", int(result->size().width),
                  int(result->size().height), debugOrientationOfImage(result));
    }
    return result;
}

std::shared_ptr<UIImage> imageCroppedToFitSize(const std::shared_ptr<UIImage>& image, CGSize size) {
    return imageToFitSize(image, size, Crop);
}

std::shared_ptr<UIImage> imageScaledToFitSize(const std::shared_ptr<UIImage>& image, CGSize size) {
    return imageToFitSize(image, size, Scale);
}

std::shared_ptr<UIImage> imageToFitSizeSlow(const std::shared_ptr<UIImage>& image, CGSize size) {
    if (!drawable(size)) return nullptr;
    auto context = platform::CGContext::createImageContext(size, false, screenScale());
    if (!context) return nullptr;
    // A missing or empty picture skips only the drawing; the caller still gets a blank picture of
    // the size.
    if (image && drawable(image->size())) {
        // Aspect-fit and centred, as an image view of the size shows it.
        const double factor = std::min(size.width / image->size().width, size.height / image->size().height);
        const CGSize fitted{image->size().width * factor, image->size().height * factor};
        // A 200 x 100 picture in 100 x 100 is fitted to 100 x 50 and placed at (0, 25).
        const CGRect rect{{size.width / 2 - fitted.width / 2, size.height / 2 - fitted.height / 2}, fitted};
        image->drawInContext(*context, rect, platform::CGBlendMode::Normal, 1);
    }
    return UIImage::imageWithCGImage(context->makeImage(), screenScale());
}

std::string debugOrientationOfImage(const std::shared_ptr<UIImage>& image) {
    if (!image) return "No INFO";
    switch (image->imageOrientation()) {
    case platform::UIImageOrientation::Up: return "UIImageOrientationUp";
    case platform::UIImageOrientation::Down: return "UIImageOrientationDown";
    case platform::UIImageOrientation::Left: return "UIImageOrientationLeft";
    case platform::UIImageOrientation::Right: return "UIImageOrientationRight";
    case platform::UIImageOrientation::UpMirrored: return "UIImageOrientationUpMirrored";
    case platform::UIImageOrientation::DownMirrored: return "UIImageOrientationDownMirrored";
    case platform::UIImageOrientation::LeftMirrored: return "UIImageOrientationLeftMirrored";
    case platform::UIImageOrientation::RightMirrored: return "UIImageOrientationRightMirrored";
    }
    // Reached only by a value outside the enumerators, since each case above returns.
    return "No INFO";
}

}  // namespace ZVProportionalFill
