#pragma once

#include <functional>

namespace platform {

// What a controller may do alongside a size change or transition. Headless
// transitions end at once, so both blocks run immediately.
class UIViewControllerTransitionCoordinator {
public:
    bool animateAlongsideTransition(const std::function<void()>& animation, const std::function<void()>& completion) {
        if (animation) animation();
        if (completion) completion();
        return true;
    }
    bool isAnimated() const { return false; }
    bool isCancelled() const { return false; }
    double transitionDuration() const { return 0; }
};

}  // namespace platform
