/*
 * Derives visibility from the animating and hides-when-stopped flags, and size from the style. A
 * new spinner is stopped, hence hidden.
 */
#include "platform/uikit/UIActivityIndicatorView.h"

namespace platform {

UIActivityIndicatorView::UIActivityIndicatorView(UIActivityIndicatorViewStyle style) : style_(style) {
    const CGSize size = intrinsicContentSize();
    setFrame({{0, 0}, size});
    setHidden(true);
}

void UIActivityIndicatorView::startAnimating() {
    animating_ = true;
    setHidden(false);
}

void UIActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
}

// Takes effect at once on a stopped spinner: switching it off shows the spinner. A running one
// stays visible.
void UIActivityIndicatorView::setHidesWhenStopped(bool on) {
    hidesWhenStopped_ = on;
    if (!animating_) setHidden(on);
}

CGSize UIActivityIndicatorView::intrinsicContentSize() const {
    return style_ == UIActivityIndicatorViewStyle::WhiteLarge ? CGSize{37, 37} : CGSize{20, 20};
}

}  // namespace platform
