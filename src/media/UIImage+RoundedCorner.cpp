/*
 * Rounds a picture's corners by clipping a new bitmap to a rounded path and drawing the picture
 * through that clip, so pixels outside the path are never painted.
 */
#include "media/UIImage+RoundedCorner.h"

#include "media/UIImage+Alpha.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"
#include "platform/foundation/DeviceProfile.h"

using platform::CGRect;
using platform::UIImage;

namespace RoundedCorner {

void addRoundedRectToPath(const CGRect& rect, platform::CGContext& context, double ovalWidth, double ovalHeight) {
    // A zero radius would be a divisor below.
    if (ovalWidth == 0 || ovalHeight == 0) {
        context.addRect(rect);
        return;
    }
    context.saveGState();
    context.translateCTM(rect.origin.x, rect.origin.y);
    // In units of the radii each corner is a circle of radius 1, which the scaling stretches into
    // an ellipse: a side of 100 with ovalWidth 10 becomes w = 10.
    context.scaleCTM(ovalWidth, ovalHeight);
    const double w = rect.size.width / ovalWidth;
    const double h = rect.size.height / ovalHeight;
    // Starting in the middle of an edge lets the arcs add the straight pieces between corners.
    context.moveToPoint(w, h / 2);
    context.addArcToPoint(w, h, w / 2, h, 1);
    context.addArcToPoint(0, h, 0, h / 2, 1);
    context.addArcToPoint(0, 0, w / 2, 0, 1);
    context.addArcToPoint(w, 0, w, h / 2, 1);
    context.closePath();
    // Points are transformed when added, so the path survives the restore.
    context.restoreGState();
}

std::shared_ptr<UIImage> roundedCornerImage(const std::shared_ptr<UIImage>& image, long cornerSize, long borderSize) {
    const auto withAlpha = Alpha::imageWithAlpha(image);
    const auto pixels = withAlpha ? withAlpha->cgImage() : nullptr;
    if (!pixels) return nullptr;
    auto context = platform::CGContext::createBitmap(pixels->width(), pixels->height());
    if (!context) return nullptr;
    const double w = double(pixels->width()), h = double(pixels->height()), b = double(borderSize);
    context->beginPath();
    // With w = 120 and b = 10 the clipped rectangle is 100 wide.
    addRoundedRectToPath({{b, b}, {w - 2 * b, h - 2 * b}}, *context, double(cornerSize), double(cornerSize));
    context->closePath();
    context->clip();
    context->drawImage({{0, 0}, {w, h}}, *pixels);
    return UIImage::imageWithCGImage(context->makeImage(), platform::DeviceProfile::current().scale);
}

}  // namespace RoundedCorner
