/*
 * Declares the keys and the context object that carry a transition between its owner, its animator
 * and an interactive driver. The owner fills in frames, the completion and the animator through
 * the setters; the animator reads them back and calls completeTransition. A driver's reports only
 * change stored values, which the animator must read for itself. Nothing here locks, so the
 * parties have to share one thread or synchronise themselves.
 */
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/graphics/UIGeometry.h"
#include "platform/uikit/UIModalPresentationStyle.h"

namespace platform {

class UIView;
class UIViewController;
class UIViewControllerAnimatedTransitioning;

// The first two keys belong to viewControllerForKey and the last two to viewForKey; the methods do
// not accept each other's keys.
inline constexpr const char* UITransitionContextFromViewControllerKey = "UITransitionContextFromViewControllerKey";
inline constexpr const char* UITransitionContextToViewControllerKey = "UITransitionContextToViewControllerKey";
inline constexpr const char* UITransitionContextFromViewKey = "UITransitionContextFromViewKey";
inline constexpr const char* UITransitionContextToViewKey = "UITransitionContextToViewKey";

// The context of one transition (presentation, dismissal, push or pop) that a
// custom animator runs: the container view, the two controllers and their
// frames. The animator must call completeTransition when it is done; only the
// first call counts.
class UIViewControllerContextTransitioning {
public:
    UIViewControllerContextTransitioning(std::shared_ptr<UIView> container, std::shared_ptr<UIViewController> from,
                                         std::shared_ptr<UIViewController> to, bool animated,
                                         UIModalPresentationStyle style);

    std::shared_ptr<UIView> containerView() const { return container_; }
    std::shared_ptr<UIViewController> viewControllerForKey(const std::string& key) const;
    std::shared_ptr<UIView> viewForKey(const std::string& key) const;
    CGRect initialFrameForViewController(const std::shared_ptr<UIViewController>& controller) const;
    CGRect finalFrameForViewController(const std::shared_ptr<UIViewController>& controller) const;
    bool isAnimated() const { return animated_; }
    bool isInteractive() const { return interactive_; }
    bool transitionWasCancelled() const { return cancelled_; }
    UIModalPresentationStyle presentationStyle() const { return style_; }

    // Reports of an interactive transition's driver.
    void updateInteractiveTransition(double percentComplete) { percent_ = percentComplete; }
    // Finishing or cancelling only sets the flag that transitionWasCancelled reads. The completion
    // does not run until completeTransition is called, and the flag is not passed to it: the
    // caller chooses didComplete.
    void finishInteractiveTransition() { cancelled_ = false; }
    void cancelInteractiveTransition() { cancelled_ = true; }
    double percentComplete() const { return percent_; }

    // Ends the transition: completed, or rolled back when false.
    void completeTransition(bool didComplete);
    bool isComplete() const { return completed_; }

    // Set up by the transition's owner.
    void setInitialFrame(const UIViewController* controller, CGRect frame) { initial_[controller] = frame; }
    void setFinalFrame(const UIViewController* controller, CGRect frame) { final_[controller] = frame; }
    void setInteractive(bool on) { interactive_ = on; }
    // Must be set before completeTransition: a completion stored after the first call is not run,
    // because later calls return early.
    void setCompletion(std::function<void(bool)> completion) { completion_ = std::move(completion); }
    void setAnimator(std::shared_ptr<UIViewControllerAnimatedTransitioning> animator) {
        animator_ = std::move(animator);
    }
    std::shared_ptr<UIViewControllerAnimatedTransitioning> animator() const { return animator_; }

private:
    std::shared_ptr<UIView> container_;
    std::shared_ptr<UIViewController> from_;
    std::shared_ptr<UIViewController> to_;
    bool animated_;
    bool interactive_ = false;
    bool cancelled_ = false;
    bool completed_ = false;
    // Kept exactly as the driver reports it, with no clamping to a range.
    double percent_ = 0;
    UIModalPresentationStyle style_;
    // Keys are plain addresses and keep no controller alive. The from and to controllers are held
    // by from_ and to_, so their addresses stay valid as long as the context.
    std::map<const UIViewController*, CGRect> initial_;
    std::map<const UIViewController*, CGRect> final_;
    std::function<void(bool)> completion_;
    std::shared_ptr<UIViewControllerAnimatedTransitioning> animator_;
};

}  // namespace platform
