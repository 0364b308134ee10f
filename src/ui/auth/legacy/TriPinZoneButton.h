#pragma once

#include <vector>

#include "platform/uikit/UIButton.h"

namespace kestrin {

// A button of the earlier TriPin set-up whose hit area is a list of
// rectangles (slanted zones of a key drawn as 5-point strips): a point hits
// it exactly when it lies in one of targetAreaRects; an empty list is never
// hit. Main thread.
class TriPinZoneButton : public platform::UIButton {
public:
    explicit TriPinZoneButton(std::vector<platform::CGRect> rects)
        : platform::UIButton(platform::UIButtonType::Custom), targetAreaRects_(std::move(rects)) {}
    const std::vector<platform::CGRect>& targetAreaRects() const { return targetAreaRects_; }
    void setTargetAreaRects(std::vector<platform::CGRect> rects) { targetAreaRects_ = std::move(rects); }
    bool pointInside(platform::CGPoint point, const platform::UIEvent* event) const override;

private:
    std::vector<platform::CGRect> targetAreaRects_;
};

}  // namespace kestrin
