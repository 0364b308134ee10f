#include "ui/pictures/PictureCollectionReusableView.h"

#include "platform/uikit/UIImageView.h"

namespace kestrin {

PictureCollectionReusableView::PictureCollectionReusableView()
    : imageView_(std::make_shared<platform::UIImageView>()) {
    imageView_->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
}

const std::shared_ptr<platform::UIImageView>& PictureCollectionReusableView::imageView() {
    if (!imageView_->superview()) {
        imageView_->setFrame(contentView()->bounds());
        contentView()->addSubview(imageView_);
    }
    return imageView_;
}

void PictureCollectionReusableView::layoutSubviews() {
    platform::UICollectionViewCell::layoutSubviews();
    if (imageView_->superview()) imageView_->setFrame(contentView()->bounds());
}

}  // namespace kestrin
