/*
 * Declares a spinner view whose style decides its natural size and whose two flags decide whether
 * it is hidden.
 */
#pragma once

#include <optional>

#include "platform/uikit/UIView.h"

namespace platform {

enum class UIActivityIndicatorViewStyle { WhiteLarge = 0, White = 1, Gray = 2 };

// A spinner; stopped, it hides itself unless told otherwise.
class UIActivityIndicatorView : public UIView {
public:
    explicit UIActivityIndicatorView(UIActivityIndicatorViewStyle style = UIActivityIndicatorViewStyle::White);

    UIActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
    // Changes what intrinsicContentSize() answers; the frame is not touched here.
    void setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle style) { style_ = style; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool on);
    std::optional<UIColor> color;

    // 37 by 37 for WhiteLarge, 20 by 20 for the other styles.
    CGSize intrinsicContentSize() const override;

private:
    UIActivityIndicatorViewStyle style_;
    bool animating_ = false;
    // The constructor's initial hiding matches this default.
    bool hidesWhenStopped_ = true;
};

}  // namespace platform
