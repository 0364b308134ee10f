#pragma once

#include <memory>

#include "platform/uikit/UICollectionViewCell.h"

namespace platform {
class UIImageView;
}  // namespace platform

namespace kestrin {

// A grid cell that shows one picture, aspect-fit, over its whole content.
class PictureCollectionReusableView : public platform::UICollectionViewCell {
public:
    PictureCollectionReusableView();
    // The picture's view, put into the content view on first use.
    const std::shared_ptr<platform::UIImageView>& imageView();
    void layoutSubviews() override;

private:
    std::shared_ptr<platform::UIImageView> imageView_;
};

}  // namespace kestrin
