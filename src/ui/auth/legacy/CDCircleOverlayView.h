#pragma once

#include <memory>

#include "platform/uikit/UIView.h"

namespace kestrin {

class CDCircle;
class CDCircleThumb;

// The wheel's fixed marker: a segment-shaped view at the top of the ring,
// laid over the wheel with the wheel's frame. It takes no touches.
class CDCircleOverlayView : public platform::UIView {
public:
    // The marker of `circle`, which it registers as the wheel's overlay.
    static std::shared_ptr<CDCircleOverlayView> make(const std::shared_ptr<CDCircle>& circle);

    explicit CDCircleOverlayView(const platform::CGRect& frame) : platform::UIView(frame) {}

    std::shared_ptr<CDCircle> circle() const { return circle_.lock(); }
    std::shared_ptr<CDCircleThumb> overlayThumb() const { return overlayThumb_; }
    platform::CGPoint buttonCenter() const { return buttonCenter_; }
    // Moves the marker, then puts the wheel's centre back on `buttonCenter`.
    void setCenter(platform::CGPoint center);

    bool pointInside(platform::CGPoint point, const platform::UIEvent* event) const override;

private:
    std::weak_ptr<CDCircle> circle_;
    std::shared_ptr<CDCircleThumb> overlayThumb_;
    platform::CGPoint buttonCenter_;
};

}  // namespace kestrin
