/*
 * Builds a waiting overlay in one call: the first object of the nib is handed out when there is
 * one, and otherwise a small view is put together in code.
 */
#include "ZMExtensions/LoadingView.h"

#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINib.h"

namespace zm {

std::shared_ptr<platform::UIView> LoadingView::loadingView() {
    using namespace platform;
    if (auto nib = UINib::nibWithNibName(kLoadingViewNibName)) {
        auto owner = std::make_shared<LoadingView>();
        const auto objects = nib->instantiateWithOwner(owner);
        if (!objects.empty() && objects.front()) return objects.front();
    }
    // The 40-point image at offset 30 is centred in the 100-point overlay (30 + 40 + 30), and the
    // four flexible margins keep it centred when the overlay is resized.
    auto overlay = std::make_shared<LoadingView>(CGRect{{0, 0}, {100, 100}});
    auto imageView = std::make_shared<UIImageView>(UIImage::imageNamed(kLoadingViewProgressImageName));
    imageView->setFrame({{30, 30}, {40, 40}});
    imageView->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
                                   UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
    overlay->addSubview(imageView);
    return overlay;
}

}  // namespace zm
