#pragma once

#include <memory>

#include "platform/uikit/UIView.h"

namespace platform {

// The part of the status bar that shows its contents (time, signal, battery).
class UIStatusBarForegroundView : public UIView {
public:
    using UIView::UIView;
};

// The system status bar's view: 20 points high over the top of the screen,
// its contents in one foreground view. The application owns it.
class UIStatusBar : public UIView {
public:
    static constexpr double kHeight = 20;

    // A status bar the width of the main screen, with its foreground view.
    static std::shared_ptr<UIStatusBar> make();
    using UIView::UIView;
    const std::shared_ptr<UIStatusBarForegroundView>& foregroundView() const { return foreground_; }

private:
    std::shared_ptr<UIStatusBarForegroundView> foreground_;
};

}  // namespace platform
