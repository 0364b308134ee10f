#include "browser/PasswordGaugeImage.h"

#include <algorithm>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/ImageEncoder.h"

namespace kestrin {

std::optional<platform::Bytes> PasswordGaugeImage::png(double fill, const platform::UIColor& color) {
    auto context = platform::CGContext::createImageContext(platform::CGSize{kWidth, kHeight}, false, kScale);
    if (!context) return std::nullopt;
    const double radius = kHeight / 2;
    // The empty track takes the level's colour faintly, so that an empty
    // gauge still shows the colour of its level.
    context->setFillColor(color.colorWithAlphaComponent(0.25));
    context->addRoundedRect(platform::CGRectMake(0, 0, kWidth, kHeight), radius);
    context->fillPath();
    const double filled = kWidth * std::clamp(fill, 0.0, 1.0);
    if (filled > 0) {
        context->setFillColor(color);
        context->addRoundedRect(platform::CGRectMake(0, 0, filled, kHeight), radius);
        context->fillPath();
    }
    auto image = context->makeImage();
    if (!image) return std::nullopt;
    return platform::ImageEncoder::png(*image);
}

}  // namespace kestrin
