#pragma once

#include <memory>

#include "platform/uikit/UIViewController.h"

namespace platform {
class UIPopoverController;
class UIPopoverControllerDelegate;
}  // namespace platform

// Presents a controller the way the device suits: a popover on a tablet,
// anchored on the sender (a bar button item, else the sender view's frame in
// its superview), any arrow direction, animated; a modal presentation by the
// presenter, animated, on a phone or when the idiom is unknown. Main thread only.
class iPhoneIpadPresentation {
public:
    // Answers the popover made on a tablet (null elsewhere); `delegate`
    // becomes its delegate.
    static std::shared_ptr<platform::UIPopoverController> present(
        platform::UIViewController& presenter, const std::shared_ptr<platform::UIViewController>& controller,
        const platform::UISender& sender, const std::shared_ptr<platform::UIPopoverControllerDelegate>& delegate);
};
