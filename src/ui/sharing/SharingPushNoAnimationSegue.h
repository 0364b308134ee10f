#pragma once

#include <memory>
#include <string>

#include "platform/uikit/UIStoryboardSegue.h"

namespace kestrin {

// A segue that slides the next screen in from the right over 0.5 s and then
// puts it in the navigation stack in place of the current one. Main thread.
class SharingPushNoAnimationSegue : public platform::UIStoryboardSegue {
public:
    static constexpr double kDuration = 0.5;

    using platform::UIStoryboardSegue::UIStoryboardSegue;

    void perform() override;
    // The source leaves its navigation controller (animated) and the
    // destination is pushed in its place, without animation.
    void animationDone(const std::shared_ptr<platform::UIViewController>& destination);
};

}  // namespace kestrin
