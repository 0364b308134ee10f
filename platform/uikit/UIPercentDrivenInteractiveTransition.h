#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/uikit/UIViewControllerAnimatedTransitioning.h"

namespace platform {

// An interactive transition driven by a percentage (a pan gesture's progress).
// It runs the animator at once with its completions held back; finishing or
// cancelling releases them, and the animator then completes the transition
// (or rolls it back when the context says it was cancelled).
class UIPercentDrivenInteractiveTransition : public UIViewControllerInteractiveTransitioning {
public:
    void startInteractiveTransition(const std::shared_ptr<UIViewControllerContextTransitioning>& context) override;
    void updateInteractiveTransition(double percentComplete);
    void finishInteractiveTransition();
    void cancelInteractiveTransition();
    double percentComplete() const { return percent_; }
    double duration() const;
    double completionSpeed = 1;

private:
    void release();

    std::shared_ptr<UIViewControllerContextTransitioning> context_;
    std::vector<std::function<void(bool)>> held_;
    double percent_ = 0;
};

}  // namespace platform
