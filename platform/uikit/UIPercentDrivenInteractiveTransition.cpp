/*
 * Runs the animator at the start but captures the completions of its animations, and plays them
 * when the interaction ends. In between, updates only pass a percentage, clamped to 0 to 1, on to
 * the context. Finishing and cancelling tell the context the outcome first and then share
 * release(), so the completions can see whether the transition was cancelled.
 */
#include "platform/uikit/UIPercentDrivenInteractiveTransition.h"

#include <algorithm>

#include "platform/uikit/UIViewAnimationTiming.h"
#include "platform/uikit/UIViewControllerContextTransitioning.h"

namespace platform {

void UIPercentDrivenInteractiveTransition::startInteractiveTransition(
    const std::shared_ptr<UIViewControllerContextTransitioning>& context) {
    context_ = context;
    percent_ = 0;
    if (!context_) return;
    context_->setInteractive(true);
    auto animator = context_->animator();
    if (!animator) return;
    // The capture has to surround animateTransition, since endCapture returns what was held back
    // between the two calls.
    UIViewAnimationTiming::beginCapture();
    animator->animateTransition(context_);
    auto kept = UIViewAnimationTiming::endCapture();
    held_.insert(held_.end(), kept.begin(), kept.end());
}

void UIPercentDrivenInteractiveTransition::updateInteractiveTransition(double percentComplete) {
    percent_ = std::clamp(percentComplete, 0.0, 1.0);
    if (context_) context_->updateInteractiveTransition(percent_);
}

void UIPercentDrivenInteractiveTransition::finishInteractiveTransition() {
    if (!context_) return;
    context_->finishInteractiveTransition();
    release();
}

void UIPercentDrivenInteractiveTransition::cancelInteractiveTransition() {
    if (!context_) return;
    context_->cancelInteractiveTransition();
    release();
}

double UIPercentDrivenInteractiveTransition::duration() const {
    if (!context_ || !context_->animator()) return 0;
    return context_->animator()->transitionDuration(context_);
}

void UIPercentDrivenInteractiveTransition::release() {
    // Moved to a local first, so a completion that calls back into this object finds nothing left
    // to run twice.
    auto held = std::move(held_);
    held_.clear();
    auto context = context_;
    // The completions get true even after a cancel; the outcome is read from the context.
    for (auto& completion : held) completion(true);
    // An animator that completed nothing by its animations still ends here.
    if (context && !context->isComplete()) context->completeTransition(!context->transitionWasCancelled());
    // Later finish or cancel calls now return at once.
    context_.reset();
}

}  // namespace platform
