/*
 * Shows an album's pictures in a grid and passes the tapped one to a weakly held delegate. Loading
 * the view fills the asset list, which then answers the grid's count, cell and selection calls by
 * row. Pictures are not kept: each cell and each tap reads and decodes the file again. The album
 * has to be set before the view loads, or initData called again afterwards.
 */
#include "ui/pictures/LibraryPickerCollection.h"

#include <filesystem>

#include "ui/pictures/LibraryPickerCollectionDelegate.h"
#include "ui/pictures/PictureCollectionReusableView.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/graphics/UIImage.h"
#include "platform/media/PHAsset.h"
#include "platform/uikit/UICollectionViewFlowLayout.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScreen.h"

namespace kestrin {

LibraryPickerCollection::LibraryPickerCollection()
    : platform::UICollectionViewController(PictureCollectionReusableView::gridLayout(78, 2, 0)) {}

void LibraryPickerCollection::viewDidLoad() {
    platform::UICollectionViewController::viewDidLoad();
    PictureCollectionReusableView::registerIn(*collectionView(), kCellIdentifier);
    // Arms the one scroll that viewDidAppear performs.
    shouldScrollToDown_ = true;
    initData();
}

void LibraryPickerCollection::viewDidAppear(bool animated) {
    platform::UICollectionViewController::viewDidAppear(animated);
    scrollToDown();
}

void LibraryPickerCollection::initData() {
    // Cleared first, so a repeated call replaces the list instead of appending to it. The grid is
    // not reloaded here.
    assets_.clear();
    if (!assetsGroup_) return;
    for (auto& asset : platform::PHAsset::fetchAssets(*assetsGroup_))
        if (asset->mediaType() == platform::PHAssetMediaType::Image) assets_.push_back(asset);
}

void LibraryPickerCollection::scrollToDown() {
    // With no assets the flag stays set, so a later appearance that finds some still scrolls.
    if (!shouldScrollToDown_ || assets_.empty()) return;
    collectionView()->reloadData();
    // The content size is read just below, so the reloaded cells must be laid out first.
    collectionView()->layoutIfNeeded();
    const auto content = collectionView()->contentSize();
    const auto height = collectionView()->bounds().size.height;
    // Content 1000 high in a view 600 high gets offset 400, which puts the last row at the bottom
    // edge. Shorter content stays put, as the difference would be negative.
    if (content.height > height) collectionView()->setContentOffset({0, content.height - height}, false);
    shouldScrollToDown_ = false;
    collectionView()->setHidden(false);
}

std::shared_ptr<platform::UIImage> LibraryPickerCollection::imageOfAsset(const platform::PHAsset& asset) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(asset.file(), ec);
    // The size is checked before the file is read into memory. A file of exactly 64 MiB still
    // passes; a missing one sets ec and gives null.
    if (ec || size > kMaxPictureBytes) return nullptr;
    auto data = platform::NSFileManager::contentsAtPath(asset.file());
    if (!data) return nullptr;
    return platform::UIImage::imageWithDataDecodedWithin(*data, platform::UIScreen::mainScreen()->scale(), kMaxPixels);
}

long LibraryPickerCollection::collectionViewNumberOfItemsInSection(platform::UICollectionView&, long) {
    return static_cast<long>(assets_.size());
}

std::shared_ptr<platform::UICollectionViewCell> LibraryPickerCollection::collectionViewCellForItemAtIndexPath(
    platform::UICollectionView& collectionView, const platform::NSIndexPath& indexPath) {
    auto cell = collectionView.dequeueReusableCellWithReuseIdentifierForIndexPath(kCellIdentifier, indexPath);
    auto picture = std::dynamic_pointer_cast<PictureCollectionReusableView>(cell);
    // An unreadable picture sets a null image, which also clears what a reused cell showed before.
    if (picture && indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < assets_.size())
        picture->imageView()->setImage(imageOfAsset(*assets_[static_cast<std::size_t>(indexPath.row)]));
    return cell;
}

void LibraryPickerCollection::collectionViewDidSelectItemAtIndexPath(platform::UICollectionView&,
                                                                     const platform::NSIndexPath& indexPath) {
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= assets_.size()) return;
    auto image = imageOfAsset(*assets_[static_cast<std::size_t>(indexPath.row)]);
    // A tap on a picture that cannot be read is ignored, so the delegate never receives null.
    if (!image) return;
    if (auto delegate = delegate_.lock()) delegate->LibraryPickerCollectionSelectedImage(*this, image);
}

}  // namespace kestrin
