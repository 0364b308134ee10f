#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UICollectionViewController.h"

namespace platform {
class PHAsset;
class UIImage;
}  // namespace platform

namespace kestrin {

class LibraryPickerCollectionDelegate;

// The photos of one album of the photo library as a grid (videos left out),
// in album order, scrolled once to the last photo; a tap hands the photo,
// upright at the screen's scale, to the delegate. Without an album it shows
// nothing. Pictures are decoded within kMaxPixels. Main thread only.
class LibraryPickerCollection : public platform::UICollectionViewController {
public:
    static constexpr const char* kCellIdentifier = "cell";
    static constexpr std::size_t kMaxPixels = 40u * 1000 * 1000;
    static constexpr std::size_t kMaxPictureBytes = 64u << 20;

    LibraryPickerCollection();

    // The album shown: a sub-folder name of the library ("" for its top folder).
    void setAssetsGroup(std::optional<std::string> album) { assetsGroup_ = std::move(album); }
    void setDelegate(const std::weak_ptr<LibraryPickerCollectionDelegate>& d) { delegate_ = d; }
    const std::vector<std::shared_ptr<platform::PHAsset>>& assets() const { return assets_; }
    bool shouldScrollToDown() const { return shouldScrollToDown_; }

    void initData();
    void scrollToDown();
    // The photo of an asset, upright at the screen's scale (null when it cannot be read).
    static std::shared_ptr<platform::UIImage> imageOfAsset(const platform::PHAsset& asset);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    long collectionViewNumberOfItemsInSection(platform::UICollectionView&, long) override;
    std::shared_ptr<platform::UICollectionViewCell> collectionViewCellForItemAtIndexPath(
        platform::UICollectionView& collectionView, const platform::NSIndexPath& indexPath) override;
    void collectionViewDidSelectItemAtIndexPath(platform::UICollectionView&, const platform::NSIndexPath&) override;

private:
    std::optional<std::string> assetsGroup_;
    std::weak_ptr<LibraryPickerCollectionDelegate> delegate_;
    std::vector<std::shared_ptr<platform::PHAsset>> assets_;
    bool shouldScrollToDown_ = false;
};

}  // namespace kestrin
