#pragma once

#include <memory>

namespace platform {

class UIViewControllerContextTransitioning;

// Drives a transition by the user's gesture instead of by time.
class UIViewControllerInteractiveTransitioning {
public:
    virtual ~UIViewControllerInteractiveTransitioning() = default;
    virtual void startInteractiveTransition(const std::shared_ptr<UIViewControllerContextTransitioning>& context) = 0;
};

}  // namespace platform
