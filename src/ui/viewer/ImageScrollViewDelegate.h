#pragma once

#include <memory>

namespace platform {
class UIImage;
class UIImageView;
class UIView;
}  // namespace platform

namespace kestrin {

class ImageScrollView;

// What a page tells the zoomable view that shows its picture or card. Every
// operation is optional; the defaults answer as a plain picture page would.
class ImageScrollViewDelegate {
public:
    virtual ~ImageScrollViewDelegate() = default;
    // A sharper picture to swap in after a strong zoom; null keeps the first one.
    virtual std::shared_ptr<platform::UIImage> ImageScrollViewgetImageHighestResolution(ImageScrollView&) {
        return nullptr;
    }
    // YES makes the content start at its own size (scale 1.0) instead of fitted.
    virtual bool isScanCard(ImageScrollView&) { return false; }
    // The card in the view was tapped: the page may turn it.
    virtual void askToFlipSideOnViewForCard(ImageScrollView&, const std::shared_ptr<platform::UIImageView>&,
                                            const std::shared_ptr<platform::UIView>&) {}
};

}  // namespace kestrin
