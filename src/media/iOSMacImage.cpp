#include "media/iOSMacImage.h"

#include <cmath>

#include "media/UIImage+Extras.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIScreen.h"

using platform::UIImage;

std::shared_ptr<UIImage> iOSMacImage::imageNamed(const std::string& name) {
    // The platform lookup covers the resources and their "images" folder.
    return UIImage::imageNamed(name);
}

std::shared_ptr<UIImage> iOSMacImage::imageRetinaDisplayWithData(const platform::Bytes& data) {
    return UIImage::imageWithData(data, platform::UIScreen::mainScreen()->scale());
}

std::optional<platform::Bytes> iOSMacImage::imagePNGRepresentation(const std::shared_ptr<UIImage>& image) {
    if (!image) return std::nullopt;
    return platform::UIImagePNGRepresentation(image);
}

std::optional<platform::Bytes> iOSMacImage::imageJPGRepresentation(const std::shared_ptr<UIImage>& image,
                                                                   double compression) {
    if (!image) return std::nullopt;
    return platform::UIImageJPEGRepresentation(image, compression);
}

std::shared_ptr<UIImage> iOSMacImage::resizeImage(const std::shared_ptr<UIImage>& image, platform::CGSize size) {
    if (!image || !std::isfinite(size.width) || !std::isfinite(size.height) || size.width <= 0 || size.height <= 0)
        return nullptr;
    auto context = platform::CGContext::createImageContext(size, false, image->scale());
    if (!context) return nullptr;
    image->drawInContext(*context, {{0, 0}, size}, platform::CGBlendMode::Normal, 1);
    return UIImage::imageWithCGImage(context->makeImage(), platform::UIScreen::mainScreen()->scale());
}

std::shared_ptr<UIImage> iOSMacImage::captureView(const std::shared_ptr<platform::UIView>& view) {
    return Extras::captureView(view);
}
