#pragma once

#include <memory>
#include <string>

#include "platform/uikit/UICollectionViewCell.h"

namespace platform {
class UICollectionView;
class UICollectionViewFlowLayout;
class UIImageView;
}  // namespace platform

namespace kestrin {

// A grid cell that shows one picture, aspect-fit, over its whole content.
// Selected, the picture has a shadow; highlighted, it also shrinks to 0.95.
class PictureCollectionReusableView : public platform::UICollectionViewCell {
public:
    PictureCollectionReusableView();

    // A grid of square cells `side` points wide, `spacing` apart, inside `inset` margins.
    static std::shared_ptr<platform::UICollectionViewFlowLayout> gridLayout(double side, double spacing, double inset);
    // Makes the grid's cells of that identifier pictures.
    static void registerIn(platform::UICollectionView& grid, const std::string& identifier);
    // The picture's view, put into the content view on first use.
    const std::shared_ptr<platform::UIImageView>& imageView();
    void layoutSubviews() override;
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;

private:
    std::shared_ptr<platform::UIImageView> imageView_;
};

}  // namespace kestrin
