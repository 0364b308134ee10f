/*
 * Draws one picture per grid cell and shows touch and selection on the picture itself, not on the
 * cell's background. The image view exists from construction but joins the content view only when
 * imageView() is first called, and from then on layoutSubviews keeps its size in step with the
 * cell.
 */
#include "ui/pictures/PictureCollectionReusableView.h"

#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UICollectionViewFlowLayout.h"
#include "platform/graphics/UIGeometry.h"
#include "platform/uikit/UIImageView.h"
#include "ui/common/UIView+UTIL.h"

namespace kestrin {

PictureCollectionReusableView::PictureCollectionReusableView()
    : imageView_(std::make_shared<platform::UIImageView>()) {
    imageView_->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
}

// The flow layout fits as many squares as the width allows. With side 70, spacing 4 and inset 4, a
// grid 320 points wide has 312 to fill, and four cells take 4 * 70 + 3 * 4 = 292.
std::shared_ptr<platform::UICollectionViewFlowLayout> PictureCollectionReusableView::gridLayout(double side, double spacing,
                                                                                             double inset) {
    auto layout = std::make_shared<platform::UICollectionViewFlowLayout>();
    layout->itemSize = {side, side};
    layout->minimumInteritemSpacing = spacing;
    layout->minimumLineSpacing = spacing;
    layout->sectionInset = {inset, inset, inset, inset};
    return layout;
}

void PictureCollectionReusableView::registerIn(platform::UICollectionView& grid, const std::string& identifier) {
    grid.registerClassForCell([](const std::string&) { return std::make_shared<PictureCollectionReusableView>(); },
                              identifier);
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

void PictureCollectionReusableView::setSelected(bool selected) {
    platform::UICollectionViewCell::setSelected(selected);
    UTIL::setShadowLayer(imageView_, selected);
}

// A picture 100 points wide is drawn 95 wide while touched. This method and setSelected write the
// same shadow, so the later call decides whether it shows.
void PictureCollectionReusableView::setHighlighted(bool highlighted) {
    platform::UICollectionViewCell::setHighlighted(highlighted);
    const double scale = highlighted ? 0.95 : 1.0;
    imageView_->setTransform(platform::CGAffineTransformMakeScale(scale, scale));
    UTIL::setShadowLayer(imageView_, highlighted);
}

}  // namespace kestrin
