#pragma once

#include <optional>

#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIView.h"

namespace platform {

// A round determinate progress: a filled pie of `progress` (0 to 1, clamped)
// from twelve o'clock, clockwise, inside a circle outline, over a track
// colour. Main thread only.
class UIRoundProgressView : public UIView {
public:
    explicit UIRoundProgressView(const CGRect& frame = {{0, 0}, {37, 37}});

    float progress() const { return progress_; }
    // Values outside 0..1 (and NaN, read as 0) are clamped.
    void setProgress(float progress);
    UIColor progressTintColor = UIColor::whiteColor();
    UIColor backgroundTintColor = UIColor::colorWithWhite(1, 0.1);

    void drawRect(const CGRect& rect) override;

private:
    float progress_ = 0;
};

}  // namespace platform
