#pragma once

#include <memory>

#include "platform/uikit/UIViewControllerAnimatedTransitioning.h"

namespace kestrin {

// Slides the whole transition container down from above on presentation and
// back up on dismissal, over 0.7 s with a spring. `isPresenting` set means the
// dismissal animation (the container leaves upwards); unset, the presentation.
class CustomPresentationAnimationController : public platform::UIViewControllerAnimatedTransitioning {
public:
    static constexpr double kDuration = 0.7;

    bool isPresenting() const { return isPresenting_; }
    void setIsPresenting(bool on) { isPresenting_ = on; }

    double transitionDuration(const std::shared_ptr<platform::UIViewControllerContextTransitioning>&) override {
        return kDuration;
    }
    // Tells the context at the end that the transition completed exactly when
    // it was not cancelled; a cancelled dismissal puts the container back.
    void animateTransition(const std::shared_ptr<platform::UIViewControllerContextTransitioning>& context) override;

private:
    bool isPresenting_ = false;
};

}  // namespace kestrin
