#pragma once

#include <vector>

#include "platform/uikit/UIButton.h"

namespace kestrin {

// A button of the earlier TriPin set-up whose hit area is the slanted digit zone of a key: 21 strips 5 points wide.
// A point hits it exactly when it lies in one of targetAreaRects. Main thread.
class TriPinKeyNumberButton : public platform::UIButton {
public:
    TriPinKeyNumberButton();
    const std::vector<platform::CGRect>& targetAreaRects() const { return targetAreaRects_; }
    void setTargetAreaRects(std::vector<platform::CGRect> rects) { targetAreaRects_ = std::move(rects); }
    bool pointInside(platform::CGPoint point, const platform::UIEvent* event) const override;

private:
    std::vector<platform::CGRect> targetAreaRects_;
};

}  // namespace kestrin
