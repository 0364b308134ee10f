/*
 * Shows one image behind its content through a single image view, which the first setImage call
 * builds and later calls reuse.
 */
#include "ui/browse/BackgroundReusableView.h"

#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIImageView.h"

namespace kestrin {

void BackgroundReusableView::setImage(const std::shared_ptr<platform::UIImage>& image) {
    // The view is reused with new images, so this check keeps a second image view from being
    // stacked on the first.
    if (!imageView_) {
        imageView_ = std::make_shared<platform::UIImageView>(bounds());
        imageView_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth |
                                        platform::UIViewAutoresizingFlexibleHeight);
        imageView_->setContentMode(platform::UIViewContentMode::ScaleToFill);
        imageView_->setBackgroundColor(platform::UIColor::clearColor());
        addSubview(imageView_);
    }
    imageView_->setImage(image);
}

}  // namespace kestrin
