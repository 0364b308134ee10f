#pragma once

#include <memory>

#include "platform/uikit/UIViewControllerInteractiveTransitioning.h"

namespace platform {

class UIViewControllerContextTransitioning;

// A custom animation of a transition. animateTransition puts the views in
// place (the incoming view into the container) and ends by calling the
// context's completeTransition.
class UIViewControllerAnimatedTransitioning {
public:
    virtual ~UIViewControllerAnimatedTransitioning() = default;
    virtual double transitionDuration(const std::shared_ptr<UIViewControllerContextTransitioning>& context) = 0;
    virtual void animateTransition(const std::shared_ptr<UIViewControllerContextTransitioning>& context) = 0;
    virtual void animationEnded(bool) {}
};

}  // namespace platform
