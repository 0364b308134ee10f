/*
 * Holds the images and the highlight and animation flags of an image view. The setters here only
 * store their values; none of them changes the frame or asks for layout.
 */
#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIView.h"

namespace platform {

// A view that shows an image by its content mode. Takes no touches by default.
class UIImageView : public UIView {
public:
    UIImageView();
    explicit UIImageView(std::shared_ptr<UIImage> image);
    explicit UIImageView(const CGRect& frame);

    const std::shared_ptr<UIImage>& image() const { return image_; }
    // Virtual, so a subclass can react to a new image. The constructor that takes an image fills
    // image_ directly and does not pass through here.
    virtual void setImage(std::shared_ptr<UIImage> image) { image_ = std::move(image); }
    const std::shared_ptr<UIImage>& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(std::shared_ptr<UIImage> image) { highlightedImage_ = std::move(image); }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool on) { highlighted_ = on; }
    std::vector<std::shared_ptr<UIImage>> animationImages;
    double animationDuration = 0;
    // Starts only when there are frames to show. The flag is not recomputed if animationImages
    // changes afterwards.
    void startAnimating() { animating_ = !animationImages.empty(); }
    void stopAnimating() { animating_ = false; }
    bool isAnimating() const { return animating_; }

    CGSize intrinsicContentSize() const override;
    CGSize sizeThatFits(CGSize size) const override;

private:
    std::shared_ptr<UIImage> image_;
    std::shared_ptr<UIImage> highlightedImage_;
    bool highlighted_ = false;
    bool animating_ = false;
};

}  // namespace platform
