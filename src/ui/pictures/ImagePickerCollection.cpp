/*
 * Shows a list of picture names as a grid and reports the name that is tapped. The list drives
 * everything: its size is the item count, and an item's row is the index of its name. It has to be
 * set before the grid loads its data, as setting it does not reload the grid.
 */
#include "ui/pictures/ImagePickerCollection.h"

#include "media/iOSMacImage.h"
#include "ui/pictures/ImagePickerCollectionDelegate.h"
#include "ui/pictures/PictureCollectionReusableView.h"
#include "platform/uikit/UICollectionViewFlowLayout.h"
#include "platform/uikit/UIImageView.h"

namespace kestrin {

ImagePickerCollection::ImagePickerCollection()
    : platform::UICollectionViewController(PictureCollectionReusableView::gridLayout(kCellSide, 10, 10)) {}

void ImagePickerCollection::viewDidLoad() {
    platform::UICollectionViewController::viewDidLoad();
    PictureCollectionReusableView::registerIn(*collectionView(), kCellIdentifier);
    collectionView()->setBackgroundColor(platform::UIColor::whiteColor());
}

// The section is ignored, so the whole list belongs to a single section.
long ImagePickerCollection::collectionViewNumberOfItemsInSection(platform::UICollectionView&, long) {
    return static_cast<long>(imageList_.size());
}

std::shared_ptr<platform::UICollectionViewCell> ImagePickerCollection::collectionViewCellForItemAtIndexPath(
    platform::UICollectionView& collectionView, const platform::NSIndexPath& indexPath) {
    auto cell = collectionView.dequeueReusableCellWithReuseIdentifierForIndexPath(kCellIdentifier, indexPath);
    auto picture = std::dynamic_pointer_cast<PictureCollectionReusableView>(cell);
    // A row outside the list leaves the dequeued cell as it is; with 5 names, rows 0 to 4 are
    // filled.
    if (picture && indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < imageList_.size()) {
        const auto& name = imageList_[static_cast<std::size_t>(indexPath.row)];
        picture->imageView()->setImage(iOSMacImage::imageNamed(name));
        picture->imageView()->setAccessibilityLabel(name);
    }
    return cell;
}

void ImagePickerCollection::collectionViewDidSelectItemAtIndexPath(platform::UICollectionView&,
                                                                   const platform::NSIndexPath& indexPath) {
    // The row is checked before the list is indexed, and a delegate that is gone makes the tap a
    // no-op.
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= imageList_.size()) return;
    if (auto delegate = delegate_.lock())
        delegate->imagePickerCollectionSelectedIconeName(*this, imageList_[static_cast<std::size_t>(indexPath.row)]);
}

}  // namespace kestrin
