#include "ui/auth/LockIconImages.h"

#include <map>
#include <numbers>
#include <tuple>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIScreen.h"

namespace kestrin {

std::shared_ptr<platform::UIImage> LockIconImages::lockImage(bool open, const platform::UIColor& color, double side) {
    const double scale = platform::UIScreen::mainScreen()->scale();
    // A screen shows the same few padlocks again and again (each of the
    // door's closed again when it is reset): each is drawn once.
    if (color.patternImage) return draw(open, color, side, scale);
    using Key = std::tuple<bool, double, double, double, double, double, double>;
    thread_local std::map<Key, std::shared_ptr<platform::UIImage>> drawn;
    const Key key{open, color.red, color.green, color.blue, color.alpha, side, scale};
    if (auto it = drawn.find(key); it != drawn.end()) return it->second;
    auto image = draw(open, color, side, scale);
    if (image) drawn.emplace(key, image);
    return image;
}

std::shared_ptr<platform::UIImage> LockIconImages::draw(bool open, const platform::UIColor& color, double side,
                                                        double scale) {
    auto context = platform::CGContext::createImageContext({side, side}, false, scale);
    if (!context) return nullptr;
    const double s = side;
    // The body: a rounded rectangle in the lower part.
    context->setFillColor(color);
    context->beginPath();
    context->addRoundedRect(platform::CGRectMake(s * 0.18, s * 0.45, s * 0.64, s * 0.5), s * 0.08);
    context->fillPath();
    // The shackle: an arch above the body, lifted and swung aside when open.
    context->setStrokeColor(color);
    context->setLineWidth(s * 0.09);
    context->setLineCap(platform::CGLineCap::Round);
    const double radius = s * 0.2;
    const double cx = open ? s * 0.7 : s * 0.5;
    const double top = open ? s * 0.28 : s * 0.3;
    context->beginPath();
    context->moveToPoint(cx - radius, open ? s * 0.3 : s * 0.45);
    context->addLineToPoint(cx - radius, top);
    context->addArc(cx, top, radius, std::numbers::pi, 2 * std::numbers::pi, false);
    context->addLineToPoint(cx + radius, open ? s * 0.3 : s * 0.45);
    context->strokePath();
    auto image = context->makeImage();
    if (!image) return nullptr;
    return platform::UIImage::imageWithCGImage(image, scale);
}

}  // namespace kestrin
