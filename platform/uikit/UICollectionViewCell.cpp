/*
 * Creates a cell's content view on the first request and hands back the same view afterwards.
 */
#include "platform/uikit/UICollectionViewCell.h"

namespace platform {

std::shared_ptr<UIView> UICollectionViewCell::contentView() {
    if (!contentView_) {
        contentView_ = std::make_shared<UIView>(bounds());
        contentView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        // Index 0 keeps the content view behind subviews the cell already has.
        insertSubviewAtIndex(contentView_, 0);
    }
    return contentView_;
}

}  // namespace platform
