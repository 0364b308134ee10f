#pragma once

#include <memory>

#include "platform/foundation/CGGeometry.h"
#include "platform/uikit/UIInterfaceOrientation.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIScrollViewDelegate.h"

namespace platform {
class NotificationObserver;
class UIImage;
class UIImageView;
}  // namespace platform

namespace kestrin {

class ImageScrollViewDelegate;

// The zoomable view in which a viewer page shows a picture or a card: the
// content is fitted to the view (or kept at its own size for a card), may be
// zoomed up to three times the content-to-view size ratio, and stays centred
// while it is smaller than the view. It is its own scroll delegate. Content
// or a view with no width or height is shown at scale 1.0 and cannot zoom:
// no scale is ever computed from a zero size. When the device turns and the
// interface follows into another orientation, the content is fitted again to
// the view's new size (a zoom in progress is given up). Main thread only.
class ImageScrollView : public platform::UIScrollView, public platform::UIScrollViewDelegate {
public:
    // The scales of one content size in one view size.
    struct Zoom {
        double fit = 1.0;      // the scale at which the content fits the view
        double largest = 1.0;  // three times the larger content-to-view ratio
        bool valid = false;    // false when a size was empty: both scales stay 1.0
    };
    // The scales for `content` in `bounds`; a card (`scanCard`) fits at 1.0.
    static Zoom zoomForSizes(platform::CGSize content, platform::CGSize bounds, bool scanCard);

    // A view with that frame, already its own scroll delegate and watching the device's turns.
    static std::shared_ptr<ImageScrollView> create(const platform::CGRect& frame);
    explicit ImageScrollView(const platform::CGRect& frame);

    void setMyDelegate(const std::shared_ptr<ImageScrollViewDelegate>& d) { myDelegate_ = d; }
    bool canUserZoom = false;
    int imageStyle = 0;  // 0 plain, 1 picture, 2 card, 4 video preview
    bool mustAdjustToBoundOnRefresh = false;

    // Shows a picture in a fresh image view at its own size, then fits it. A null picture is ignored.
    void displayImage(const std::shared_ptr<platform::UIImage>& image);
    // Shows a card view inside the image view (a card given earlier stays), then fits it.
    void displayCardView(const std::shared_ptr<platform::UIView>& card);
    // Sets the zoom limits and the starting scale for content of that size.
    void configureForImageSize(platform::CGSize size);
    // Back to the starting scale of the current content.
    void refreshZoom();
    // Made on first use with the view's bounds.
    std::shared_ptr<platform::UIImageView> imageView();
    std::shared_ptr<platform::UIImageView> giveImageView() { return imageView(); }
    std::shared_ptr<platform::UIView> currentCardView() const { return currentCardView_; }
    platform::CGSize currentImageSize() const { return currentImageSize_; }
    // Asks the page to turn the card.
    void buttonPressed();
    double maxScaleForImageSizeForImageSize(platform::CGSize size);
    // The device turned: once the interface has followed (on the main
    // queue's next turn), the content is fitted again when the interface's
    // orientation differs from the one last recorded.
    void didRotate();
    // The interface orientation recorded at the last display or refit;
    // Unknown while none is recorded.
    platform::UIInterfaceOrientation lastKnownOrientationBeforeDeviceRotateNotification() const {
        return lastKnownOrientation_;
    }

    void layoutSubviews() override;

    std::shared_ptr<platform::UIView> viewForZoomingInScrollView(platform::UIScrollView&) override;
    void scrollViewDidEndZoomingWithViewAtScale(platform::UIScrollView&, const std::shared_ptr<platform::UIView>&,
                                                double scale) override;

private:
    void layoutImageView(platform::UIView& view);
    void recordInterfaceOrientation();
    void refitWhenTheInterfaceTurned();
    std::shared_ptr<ImageScrollView> self();

    std::weak_ptr<ImageScrollViewDelegate> myDelegate_;
    std::shared_ptr<platform::UIImageView> imageView_;
    std::shared_ptr<platform::UIView> currentCardView_;
    platform::CGSize currentImageSize_;
    bool isHighResultion_ = false;
    platform::UIInterfaceOrientation lastKnownOrientation_ = platform::UIInterfaceOrientation::Unknown;
    std::shared_ptr<platform::NotificationObserver> deviceTurns_;
};

}  // namespace kestrin
