/*
 * Sizes an image view by its image: the image's size in points becomes the initial frame and later
 * the answer to layout queries.
 */
#include "platform/uikit/UIImageView.h"

namespace platform {

UIImageView::UIImageView() : UIImageView(CGRectZero) {}

UIImageView::UIImageView(const CGRect& frame) : UIView(frame) { setUserInteractionEnabled(false); }

UIImageView::UIImageView(std::shared_ptr<UIImage> image)
    : UIImageView(CGRect{{0, 0}, image ? image->size() : CGSize{}}) {
    image_ = std::move(image);
}

CGSize UIImageView::intrinsicContentSize() const {
    // Without an image the view states no preferred size, whereas sizeThatFits answers zero.
    if (!image_) return {UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric};
    return image_->size();
}

CGSize UIImageView::sizeThatFits(CGSize) const { return image_ ? image_->size() : CGSize{}; }

}  // namespace platform
