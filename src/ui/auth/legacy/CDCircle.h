#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIView.h"
#include "ui/auth/legacy/CDCircleDelegate.h"

namespace kestrin {

class CDCircleThumb;
class CDCircleGestureRecognizer;
class CDCircleOverlayView;

// The rotary wheel: a ring of numbered segments (0 to n - 1) turned with one
// finger under a fixed marker at the top. Its recognizer turns finger
// movement into steps of one click (2π / 100) and numbers; the wheel turns by
// each step and keeps its angle. Segment 0 starts under the marker. The
// picture of the wheel is whatever view the owner adds to it. Main thread.
class CDCircle : public platform::UIView {
public:
    // A wheel with the given segments and ring width, its recognizer attached.
    static std::shared_ptr<CDCircle> make(const platform::CGRect& frame, int32_t numberOfSegments, double ringWidth);

    CDCircle(const platform::CGRect& frame, int32_t numberOfSegments, double ringWidth);

    int32_t numberOfSegments() const { return numberOfSegments_; }
    double ringWidth() const { return ringWidth_; }
    const platform::UIColor& circleColor() const { return circleColor_; }
    void setCircleColor(const platform::UIColor& color) { circleColor_ = color; }
    const std::vector<std::shared_ptr<CDCircleThumb>>& thumbs() const { return thumbs_; }
    std::shared_ptr<CDCircleGestureRecognizer> recognizer() const { return recognizer_; }
    std::shared_ptr<CDCircleOverlayView> overlayView() const { return overlayView_.lock(); }
    void setOverlayView(const std::shared_ptr<CDCircleOverlayView>& overlay) { overlayView_ = overlay; }
    std::shared_ptr<CDCircleDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::weak_ptr<CDCircleDelegate>& delegate) { delegate_ = delegate; }
    void setDataSource(const std::weak_ptr<CDCircleDataSource>& dataSource) { dataSource_ = dataSource; }

    // The wheel's angle in radians (0 with segment 0 under the marker);
    // clockwise turns are positive.
    double angle() const { return angle_; }
    // The recognizer's action: turns the wheel by the recognizer's step.
    void tapped(CDCircleGestureRecognizer& recognizer);
    // The segments whose middle lies under the marker now, in order.
    std::vector<int64_t> tagsUnderMarker() const;

    void drawRect(const platform::CGRect& rect) override;

private:
    void layoutSegments();
    void turn(double radians);

    int32_t numberOfSegments_;
    double ringWidth_;
    platform::UIColor circleColor_ = platform::UIColor::clearColor();
    std::vector<std::shared_ptr<CDCircleThumb>> thumbs_;
    std::shared_ptr<CDCircleGestureRecognizer> recognizer_;
    std::weak_ptr<CDCircleOverlayView> overlayView_;
    std::weak_ptr<CDCircleDelegate> delegate_;
    std::weak_ptr<CDCircleDataSource> dataSource_;
    // The turn that brings segment 0 under the marker, applied once.
    double correction_ = 0;
    double angle_ = 0;
};

}  // namespace kestrin
