#pragma once

#include <cstdint>
#include <memory>

#include "platform/uikit/UIGestureRecognizer.h"

namespace kestrin {

class CDCircle;

// Turns one finger's movement around the wheel's centre into steps of one
// click (2π / 100, whatever the segment count) and numbers: while the finger
// moves past a click it updates the number under the marker (told to the
// wheel's delegate), clicks and sets `rotation` to the whole clicks turned;
// when the finger lifts after at least two moves, the delegate gets the last
// number twice (current, then ended). A third finger, a lift before the
// second move or a cancel fail it. Main thread.
class CDCircleGestureRecognizer : public platform::UIGestureRecognizer {
public:
    static constexpr double kClickAngle = 0.06283185307179587;

    explicit CDCircleGestureRecognizer(const std::weak_ptr<CDCircle>& circle) : circle_(circle) {}

    double angleForClick() const { return angleForClick_; }
    double rotation() const { return rotation_; }
    int64_t lastKnownIndex() const { return lastKnownIndex_; }

    void touchesBegan(const platform::UITouchSet& touches, const platform::UIEvent& event) override;
    void touchesMoved(const platform::UITouchSet& touches, const platform::UIEvent& event) override;
    void touchesEnded(const platform::UITouchSet& touches, const platform::UIEvent& event) override;
    void touchesCancelled(const platform::UITouchSet& touches, const platform::UIEvent& event) override;
    void reset() override;

private:
    // The number under the marker after a move of `delta`, told to the delegate.
    void displayCurrentThumbTag(double delta);

    std::weak_ptr<CDCircle> circle_;
    std::weak_ptr<platform::UITouch> touch_;
    double angleForClick_ = 0;
    double rotation_ = 0;
    int64_t lastKnownIndex_ = 0;
};

}  // namespace kestrin
