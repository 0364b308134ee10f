#pragma once

#include <memory>

#include "platform/uikit/UICollectionReusableView.h"

namespace platform {
class UIImage;
class UIImageView;
}  // namespace platform

namespace kestrin {

// The background under one row of cards in the card grid. Main thread.
class BackgroundReusableView : public platform::UICollectionReusableView {
public:
    using platform::UICollectionReusableView::UICollectionReusableView;

    // Makes the image view on first use (the view's bounds, flexible width and
    // height, scaled to fill, clear), then shows the image; null clears it.
    void setImage(const std::shared_ptr<platform::UIImage>& image);
    // Null until the first setImage.
    const std::shared_ptr<platform::UIImageView>& imageView() const { return imageView_; }

private:
    std::shared_ptr<platform::UIImageView> imageView_;
};

}  // namespace kestrin
