#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/UIGeometry.h"

namespace platform {

class UIView;
class UIWindow;
class UIGestureRecognizer;

enum class UITouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the screen, from touch-down to lift-off. The same object
// stands for the finger in every event of its sequence, so a screen can follow
// a finger by its identity (the pointer).
class UITouch {
public:
    UITouchPhase phase() const { return phase_; }
    long tapCount() const { return tapCount_; }
    double timestamp() const { return timestamp_; }
    // The view the touch began in (fixed for the whole sequence).
    std::shared_ptr<UIView> view() const { return view_.lock(); }
    std::shared_ptr<UIWindow> window() const { return window_.lock(); }
    // The position in a view's coordinates (the window's when null).
    CGPoint locationInView(const UIView* view) const;
    CGPoint previousLocationInView(const UIView* view) const;
    // The recognizers that receive this touch.
    std::vector<std::shared_ptr<UIGestureRecognizer>> gestureRecognizers() const;

    // For the event source (the window and the touch synthesizer): the state of
    // the touch at the next event.
    void setPhase(UITouchPhase phase) { phase_ = phase; }
    void setTapCount(long count) { tapCount_ = count; }
    void setTimestamp(double timestamp) { timestamp_ = timestamp; }
    void setView(const std::shared_ptr<UIView>& view) { view_ = view; }
    void setWindow(const std::shared_ptr<UIWindow>& window) { window_ = window; }
    // Moves the touch to a point in window coordinates; the old point becomes the previous one.
    void moveTo(CGPoint windowPoint);
    void setLocationInWindow(CGPoint windowPoint) { location_ = previous_ = windowPoint; }
    CGPoint locationInWindow() const { return location_; }
    void setGestureRecognizers(std::vector<std::weak_ptr<UIGestureRecognizer>> recognizers) {
        recognizers_ = std::move(recognizers);
    }

private:
    UITouchPhase phase_ = UITouchPhase::Began;
    long tapCount_ = 1;
    double timestamp_ = 0;
    std::weak_ptr<UIView> view_;
    std::weak_ptr<UIWindow> window_;
    CGPoint location_;
    CGPoint previous_;
    std::vector<std::weak_ptr<UIGestureRecognizer>> recognizers_;
};

}  // namespace platform
