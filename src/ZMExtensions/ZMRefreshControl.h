#pragma once

#include <memory>

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIRefreshControl.h"

namespace platform {
class NSTimer;
class UIScrollView;
}  // namespace platform

namespace zm {

// Pull-to-refresh with a picture instead of the spinner: while the list is
// pulled down the picture fades in, slides down, grows and turns up to a
// quarter turn under a fading overlay; while refreshing it spins a quarter
// turn every 0.3 s until the refresh ends. The owner forwards its list's
// scroll events to scrollViewDidScroll. Main thread only.
class ZMRefreshControl : public platform::UIRefreshControl {
public:
    static constexpr double kPictureSize = 35;
    static constexpr double kFullPull = 140;
    static constexpr double kSlideLimit = 30;
    static constexpr double kSlideFactor = 0.5;
    static constexpr double kSpinStepDuration = 0.3;

    // A control without views, whose bounds take the frame's width.
    static std::shared_ptr<ZMRefreshControl> create(const platform::CGRect& frame);
    // A control showing `image` in a 35 x 35 picture, with its container and overlay.
    static std::shared_ptr<ZMRefreshControl> create(const platform::CGRect& frame,
                                                    std::shared_ptr<platform::UIImage> image);
    // The platform control alone; the factories finish it (a view can be
    // resized only once it is shared).
    ZMRefreshControl() = default;
    ~ZMRefreshControl() override;

    bool isRefreshControlAnimating = false;
    std::shared_ptr<platform::UIView> refreshContainerView;
    std::shared_ptr<platform::UIView> overlayView;
    std::shared_ptr<platform::UIView> animatedView;
    double currentAngle = 0;
    double currentScale = 0;

    // Follows one scroll event of the list (the scroll view itself is not
    // read: the pull is how far the control's frame lies above 0). Does
    // nothing for a control without its three views.
    virtual void scrollViewDidScroll(platform::UIScrollView& scrollView);
    // The rotation by currentAngle, then the scale by currentScale.
    virtual platform::CGAffineTransform currentTransform() const;

private:
    void setupRefreshControl();
    // One quarter turn; the next follows while the control is refreshing.
    void animateRefreshView();

    std::shared_ptr<platform::NSTimer> spinStep_;
};

}  // namespace zm
