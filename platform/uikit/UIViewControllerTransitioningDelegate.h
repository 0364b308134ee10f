/*
 * Defines the hooks through which an app can replace parts of a presentation or dismissal. Each
 * default ignores its arguments and returns nullptr, so a subclass overrides only the hooks it
 * needs. Animators decide how views move, interaction controllers what drives them, and the
 * presentation controller is asked for separately.
 */
#pragma once

#include <memory>

namespace platform {

// Forward declarations are enough because the defaults only return null pointers; an override that
// creates one of these objects needs its full header.
class UIViewController;
class UIViewControllerAnimatedTransitioning;
class UIViewControllerInteractiveTransitioning;
class UIPresentationController;

// Supplies custom animators and presentation controllers; every answer may be
// null for the platform's own transition.
class UIViewControllerTransitioningDelegate {
public:
    virtual ~UIViewControllerTransitioningDelegate() = default;
    virtual std::shared_ptr<UIViewControllerAnimatedTransitioning> animationControllerForPresentedController(
        const std::shared_ptr<UIViewController>& presented, const std::shared_ptr<UIViewController>& presenting,
        const std::shared_ptr<UIViewController>& source) {
        (void)presented, (void)presenting, (void)source;
        return nullptr;
    }
    virtual std::shared_ptr<UIViewControllerAnimatedTransitioning> animationControllerForDismissedController(
        const std::shared_ptr<UIViewController>& dismissed) {
        (void)dismissed;
        return nullptr;
    }
    // Receives the animator and not the view controllers, so an override that depends on the
    // screen has to recognise it by its animator.
    virtual std::shared_ptr<UIViewControllerInteractiveTransitioning> interactionControllerForPresentation(
        const std::shared_ptr<UIViewControllerAnimatedTransitioning>& animator) {
        (void)animator;
        return nullptr;
    }
    virtual std::shared_ptr<UIViewControllerInteractiveTransitioning> interactionControllerForDismissal(
        const std::shared_ptr<UIViewControllerAnimatedTransitioning>& animator) {
        (void)animator;
        return nullptr;
    }
    virtual std::shared_ptr<UIPresentationController> presentationControllerForPresentedViewController(
        const std::shared_ptr<UIViewController>& presented, const std::shared_ptr<UIViewController>& presenting,
        const std::shared_ptr<UIViewController>& source) {
        (void)presented, (void)presenting, (void)source;
        return nullptr;
    }
};

}  // namespace platform
