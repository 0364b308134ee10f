/*
 * Shows one centred picture button in place of the item's content and passes its tap to the page's
 * delegate. The availability code has to be set before the light load, which reads it once to
 * choose both picture and label. The full-size load adds nothing.
 */
#include "ui/viewer/NoDataAvailableDetailViewController.h"

#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/graphics/UIColor.h"

namespace kestrin {

void NoDataAvailableDetailViewController::loadVeryLightRepresentationOfFile() {
    // Without this guard a repeated load would put a second button over the first.
    if (isAlreadyLoaded_) return;
    isAlreadyLoaded_ = true;
    auto image = platform::UIImage::imageNamed(dataAvailability_ == 2 ? kProtectedPicture : kMissingKeyPicture);
    // If the picture is not found, the button still gets a size and its grey background, so it can
    // be seen and tapped.
    const platform::CGSize size = image ? image->size() : platform::CGSize{200, 126};
    authenticateButton_ = std::make_shared<platform::UIButton>();
    authenticateButton_->setBackgroundColor(platform::UIColor::lightGrayColor());
    authenticateButton_->setFrame({{0, 0}, size});
    authenticateButton_->setAutoresizingMask(
        platform::UIViewAutoresizingFlexibleLeftMargin | platform::UIViewAutoresizingFlexibleRightMargin |
        platform::UIViewAutoresizingFlexibleTopMargin | platform::UIViewAutoresizingFlexibleBottomMargin);
    authenticateButton_->setImage(image, platform::UIControlStateNormal);
    authenticateButton_->setAccessibilityLabel(std::string(dataAvailability_ == 2 ? "Protected" : "Missing key"));
    // The page owns the button, so the action holds the page weakly to avoid a cycle.
    std::weak_ptr<NoDataAvailableDetailViewController> weak =
        std::static_pointer_cast<NoDataAvailableDetailViewController>(shared_from_this());
    authenticateButton_->addTarget(
        weak, "buttonDidPressed:",
        [weak](platform::UIControl&) {
            if (auto me = weak.lock()) me->buttonDidPressed();
        },
        platform::UIControlEventTouchUpInside);
    view()->addSubview(authenticateButton_);
    // Centring comes after the frame has set the size: in 320 by 480 the centre is (160, 240). The
    // four flexible margins then keep it there when the view is resized.
    const auto b = view()->bounds().size;
    authenticateButton_->setCenter({b.width / 2, b.height / 2});
}

void NoDataAvailableDetailViewController::buttonDidPressed() {
    // With no delegate the tap does nothing.
    if (auto d = delegate()) d->CustomQuickLookDetailControllerDidMakeAction(*this, 0);
}

}  // namespace kestrin
