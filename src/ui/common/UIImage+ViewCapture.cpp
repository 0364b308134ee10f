/*
 * Redraws a picture by placing it in a temporary image view and handing that view to
 * zm::captureView, so the view's size and content mode decide the result. The stretching variant
 * just picks ScaleToFill and goes through the general function, while the same-size copy sets up a
 * view of its own.
 */
#include "ui/common/UIImage+ViewCapture.h"

#include "ZMExtensions/UIImage+Extensions.h"
#include "media/UIImage+Resize.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"

using platform::CGRect;
using platform::CGSize;
using platform::UIImage;
using platform::UIViewContentMode;

namespace ViewCapture {

std::shared_ptr<UIImage> resizedImageWithWithContentModeToSize(const std::shared_ptr<UIImage>& image,
                                                               UIViewContentMode contentMode, CGSize size) {
    if (!image || !Resize::isDrawableSize(size)) return nullptr;
    auto view = std::make_shared<platform::UIImageView>(CGRect{{0, 0}, size});
    view->setContentMode(contentMode);
    view->setImage(image);
    return zm::captureView(view);
}

std::shared_ptr<UIImage> resizedImageWithNoInterpolationToSize(const std::shared_ptr<UIImage>& image, CGSize size) {
    return resizedImageWithWithContentModeToSize(image, UIViewContentMode::ScaleToFill, size);
}

std::shared_ptr<UIImage> makeImageCompliantAPI(const std::shared_ptr<UIImage>& image) {
    if (!image) return nullptr;
    auto view = std::make_shared<platform::UIImageView>(CGRect{{0, 0}, image->size()});
    // A clear background keeps the view from painting a colour of its own behind transparent
    // pixels.
    view->setBackgroundColor(platform::UIColor::clearColor());
    view->setImage(image);
    // The view built above is simply dropped when the size can't be drawn.
    if (!Resize::isDrawableSize(image->size())) return nullptr;
    return zm::captureView(view);
}

}  // namespace ViewCapture
