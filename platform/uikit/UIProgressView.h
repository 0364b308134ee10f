/*
 * Holds the state of a bar: its style, its clamped progress and two optional tints.
 */
#pragma once

#include <optional>

#include "platform/uikit/UIView.h"

namespace platform {

enum class UIProgressViewStyle { Default = 0, Bar };

// A progress bar from 0 to 1.
class UIProgressView : public UIView {
public:
    explicit UIProgressView(UIProgressViewStyle style = UIProgressViewStyle::Default) : style_(style) {}

    float progress() const { return progress_; }
    void setProgress(float progress, bool animated = false);
    UIProgressViewStyle progressViewStyle() const { return style_; }
    std::optional<UIColor> progressTintColor;
    std::optional<UIColor> trackTintColor;

    // Only the height, 2 points, is fixed; the width has no natural value and must come from the
    // layout.
    CGSize intrinsicContentSize() const override { return {UIViewNoIntrinsicMetric, 2}; }

private:
    UIProgressViewStyle style_;
    float progress_ = 0;
};

}  // namespace platform
