#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UICollectionViewController.h"

namespace kestrin {

class ImagePickerCollectionDelegate;

// The grid of the built-in category icons: one cell per name of `imageList`,
// in order, showing the app's picture of that name; a tap reports the name,
// unchanged, to the delegate. Main thread only.
class ImagePickerCollection : public platform::UICollectionViewController {
public:
    static constexpr const char* kCellIdentifier = "cell";
    static constexpr const char* kSceneIdentifier = "ImagePickerCollection";
    static constexpr double kCellSide = 60;

    ImagePickerCollection();

    void setImageList(std::vector<std::string> names) { imageList_ = std::move(names); }
    const std::vector<std::string>& imageList() const { return imageList_; }
    void setDelegate(const std::weak_ptr<ImagePickerCollectionDelegate>& d) { delegate_ = d; }

    void viewDidLoad() override;
    long collectionViewNumberOfItemsInSection(platform::UICollectionView&, long) override;
    std::shared_ptr<platform::UICollectionViewCell> collectionViewCellForItemAtIndexPath(
        platform::UICollectionView& collectionView, const platform::NSIndexPath& indexPath) override;
    void collectionViewDidSelectItemAtIndexPath(platform::UICollectionView&, const platform::NSIndexPath&) override;

private:
    std::vector<std::string> imageList_;
    std::weak_ptr<ImagePickerCollectionDelegate> delegate_;
};

}  // namespace kestrin
