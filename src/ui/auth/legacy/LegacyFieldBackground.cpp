/*
 * Gives text fields a stretchable background, either the bundle's picture or a white rounded
 * square with a grey rim drawn at screen scale.
 */
#include "ui/auth/legacy/LegacyFieldBackground.h"

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIScreen.h"

namespace kestrin {

std::shared_ptr<platform::UIImage> LegacyFieldBackground::image() {
    auto picture = platform::UIImage::imageNamed(kImageName);
    if (!picture) {
        const double scale = platform::UIScreen::mainScreen()->scale();
        auto context = platform::CGContext::createImageContext({31, 31}, false, scale);
        if (!context) return nullptr;
        context->setFillColor(platform::UIColor::whiteColor());
        context->beginPath();
        // The half-point inset keeps the 1-point rim, which is centred on the path, within the
        // 31-point square.
        context->addRoundedRect(platform::CGRectMake(0.5, 0.5, 30, 30), 6);
        context->fillPath();
        context->setStrokeColor(platform::UIColor::colorWithWhite(0.7, 1));
        context->setLineWidth(1);
        // Filling used up the path, so the rim needs it built again.
        context->beginPath();
        context->addRoundedRect(platform::CGRectMake(0.5, 0.5, 30, 30), 6);
        context->strokePath();
        auto drawn = context->makeImage();
        if (!drawn) return nullptr;
        picture = platform::UIImage::imageWithCGImage(drawn, scale);
    }
    // Caps of 15 leave 31 - 15 - 15 = 1 point to stretch, so the corners of radius 6 keep their
    // shape.
    return picture->stretchableImageWithLeftCapWidth(15, 15);
}

}  // namespace kestrin
