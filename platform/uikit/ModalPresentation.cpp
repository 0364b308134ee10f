/*
 * Carries out modal presentation and dismissal: it picks the controllers involved, sets their
 * links and flags, pairs their appearance callbacks and runs the transition. Both operations
 * prepare everything first, then give a transition context to an animator or, without one,
 * complete it themselves. The closure stored in the context does the rest, either finishing the
 * change or rolling it back. The host's transitioning flag stays up from the start until that
 * closure runs and blocks further requests on that host, so an animator has to complete its
 * context.
 */
#include "platform/uikit/ModalPresentation.h"

#include <vector>

#include "platform/log/DDLog.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIPopoverPresentationController.h"
#include "platform/uikit/UIPopoverPresentationControllerDelegate.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIViewControllerAnimatedTransitioning.h"
#include "platform/uikit/UIViewControllerContextTransitioning.h"
#include "platform/uikit/UIViewControllerTransitioningDelegate.h"
#include "platform/uikit/UIWindow.h"

namespace platform {

namespace {

using VC = std::shared_ptr<UIViewController>;

// The controller that presents for the receiver: its outermost container, or
// for the current-context styles the nearest one that defines a context.
VC presentationHost(const VC& receiver, UIModalPresentationStyle style) {
    const bool context = style == UIModalPresentationStyle::CurrentContext ||
                         style == UIModalPresentationStyle::OverCurrentContext;
    VC c = receiver;
    // The receiver itself is tested first. For a child in a navigation controller in a tab
    // controller, FullScreen yields the tab controller, while CurrentContext stops at the
    // navigation controller if that one defines a context. If none does, the walk ends at the
    // outermost container as well.
    while (auto parent = c->parentViewController()) {
        if (context && c->definesPresentationContext()) break;
        c = parent;
    }
    return c;
}

// Hands the transition to the animator, driven by the interaction controller
// when there is one; false when there is no animator and the caller finishes
// the transition itself.
bool startAnimatedTransition(const std::shared_ptr<UIViewControllerAnimatedTransitioning>& animator,
                             const std::shared_ptr<UIViewControllerInteractiveTransitioning>& interactive,
                             const std::shared_ptr<UIViewControllerContextTransitioning>& context) {
    if (!animator) return false;
    if (interactive) {
        // The animator is not started here in this case; the interaction controller gets the
        // context and decides how the transition runs.
        interactive->startInteractiveTransition(context);
    } else {
        animator->animateTransition(context);
    }
    return true;
}

// The style in force on this device.
UIModalPresentationStyle adaptedStyle(const VC& controller, const std::shared_ptr<UIPresentationController>& pc) {
    const bool pad = UI_USER_INTERFACE_IDIOM() == UIUserInterfaceIdiom::Pad;
    if (auto alert = std::dynamic_pointer_cast<UIAlertController>(controller)) {
        // An action sheet is a popover on a tablet; every other alert lies over the screen.
        if (pad && alert->preferredStyle() == UIAlertControllerStyle::ActionSheet) {
            return UIModalPresentationStyle::Popover;
        }
        return UIModalPresentationStyle::OverFullScreen;
    }
    const auto style = controller->modalPresentationStyle();
    // A tablet uses the requested style as it is; the changes below are for other devices.
    if (pad) return style;
    switch (style) {
        case UIModalPresentationStyle::FormSheet:
        case UIModalPresentationStyle::PageSheet:
            return UIModalPresentationStyle::FullScreen;
        case UIModalPresentationStyle::Popover: {
            auto popover = std::dynamic_pointer_cast<UIPopoverPresentationController>(pc);
            // The popover's delegate has the first say; without a popover controller or a
            // delegate, the controller's own phone style is used. An answer of None means no
            // adaptation, so the popover stays one.
            auto delegate = popover ? popover->delegate() : nullptr;
            const auto adapted = delegate ? delegate->adaptivePresentationStyleForPresentationController(
                                                *popover, controller->traitCollection())
                                          : controller->adaptivePopoverStyleOnPhone();
            return adapted == UIModalPresentationStyle::None ? UIModalPresentationStyle::Popover : adapted;
        }
        default:
            return style;
    }
}

// Decides whether the presenter counts as leaving the screen, and so whether it gets disappearance
// and reappearance callbacks. Sheets, popovers and the "over" styles leave it visible. A custom
// presentation controller answers for itself.
bool coversPresenter(UIModalPresentationStyle style, const std::shared_ptr<UIPresentationController>& pc) {
    switch (style) {
        case UIModalPresentationStyle::FullScreen:
        case UIModalPresentationStyle::CurrentContext:
            return true;
        case UIModalPresentationStyle::Custom:
            return pc && pc->shouldRemovePresentersView();
        default:
            return false;
    }
}

}  // namespace

void ModalPresentation::present(const VC& receiver, const VC& controller, bool animated,
                                std::function<void()> completion) {
    // The refusals from here to the window check return without calling the completion, and before
    // any link or flag is set.
    if (!receiver || !controller) return;
    if (controller->presentingLink().lock() || controller->parentViewController()) {
        DDLogError("Application tried to present a view controller that is already presented or contained");
        return;
    }
    // Uses the requested style, not the adapted one: adaptation may consult the presentation
    // controller, which in turn may be created with the host.
    const VC host = presentationHost(receiver, controller->modalPresentationStyle());
    if (host->presentedViewController() || host->isTransitioning()) {
        DDLogWarn("Attempt to present a view controller on one which is already presenting");
        return;
    }
    auto window = host->view()->window();
    if (!window) {
        DDLogWarn("Attempt to present a view controller on one whose view is not in the window hierarchy");
        return;
    }

    auto transitioning = controller->transitioningDelegate();
    std::shared_ptr<UIPresentationController> pc;
    if (controller->modalPresentationStyle() == UIModalPresentationStyle::Popover ||
        (std::dynamic_pointer_cast<UIAlertController>(controller) &&
         UI_USER_INTERFACE_IDIOM() == UIUserInterfaceIdiom::Pad &&
         std::static_pointer_cast<UIAlertController>(controller)->preferredStyle() ==
             UIAlertControllerStyle::ActionSheet)) {
        if (controller->modalPresentationStyle() != UIModalPresentationStyle::Popover) {
            // An action sheet on a tablet gets the popover style itself, before its popover
            // controller is asked for.
            controller->setModalPresentationStyle(UIModalPresentationStyle::Popover);
        }
        pc = controller->popoverPresentationController();
        if (auto popover = std::dynamic_pointer_cast<UIPopoverPresentationController>(pc); popover &&
            !popover->hasAnchor() && UI_USER_INTERFACE_IDIOM() == UIUserInterfaceIdiom::Pad) {
            // This is logged but does not stop the presentation.
            DDLogError("A popover was presented without a source view or bar button item");
        }
    } else if (controller->modalPresentationStyle() == UIModalPresentationStyle::Custom && transitioning) {
        pc = transitioning->presentationControllerForPresentedViewController(controller, host, receiver);
    }
    // The fallback for plain styles, and also for a transitioning delegate or popover lookup that
    // returned null.
    if (!pc) pc = std::make_shared<UIPresentationController>(controller, host);
    pc->setPresentingViewController(host);
    // Has to follow the choice of `pc`, because on a phone a popover's delegate can change the
    // style.
    const auto style = adaptedStyle(controller, pc);
    const bool covers = coversPresenter(style, pc);
    pc->setPresentationStyle(style);
    // Kept for dismiss(), which reads it back so that the presenter's reappearance matches the
    // disappearance sent here.
    pc->setCoversPresenter(covers);
    pc->setContainerView(window);
    controller->setPresentationController(pc);

    // Links and flags are set before the view is fetched and the appearance callbacks run, so app
    // code called from those sees the presentation under way, and a nested present on this host is
    // refused.
    host->setPresentationLinks(controller);
    host->setTransitioning(true);
    controller->setBeingPresented(true);
    auto view = controller->view();
    const CGRect finalFrame = pc->frameOfPresentedViewInContainerView();

    auto context = std::make_shared<UIViewControllerContextTransitioning>(window, host, controller, animated, style);
    context->setFinalFrame(controller.get(), finalFrame);
    // The host does not move: its initial and final frames are the same.
    context->setInitialFrame(host.get(), host->view()->frame());
    context->setFinalFrame(host.get(), host->view()->frame());

    // Each appearance transition begun here is ended in the completion closure, on success or on
    // rollback; a host that stays visible gets neither call.
    if (covers) host->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
    pc->presentationTransitionWillBegin();

    std::shared_ptr<UIViewControllerAnimatedTransitioning> animator;
    std::shared_ptr<UIViewControllerInteractiveTransitioning> interactive;
    if (transitioning) {
        animator = transitioning->animationControllerForPresentedController(controller, host, receiver);
        // An interaction controller is asked for only when there is an animator for it to drive.
        if (animator) interactive = transitioning->interactionControllerForPresentation(animator);
    }
    context->setAnimator(animator);
    // The closure holds strong references, so the controllers and the window outlive an animation
    // that ends after present() has returned.
    context->setCompletion([host, controller, pc, covers, window, finalFrame, animator,
                            completion = std::move(completion)](bool completed) {
        auto view = controller->view();
        if (completed) {
            // An animator is expected to insert the view. If it has not, the view is added here at
            // its final frame; a view already inserted keeps the frame the animator gave it.
            if (!view->superview()) {
                view->setFrame(finalFrame);
                window->addSubview(view);
            }
            if (covers) host->endAppearanceTransition();
            controller->endAppearanceTransition();
            pc->presentationTransitionDidEnd(true);
            controller->setBeingPresented(false);
            // Lowered before the caller's completion runs, so that the completion can itself
            // present or dismiss on this host.
            host->setTransitioning(false);
            if (animator) animator->animationEnded(true);
            window->layoutIfNeeded();
            // What the root lets the interface do may have changed with the new screen.
            UIDevice::currentDevice()->updateInterfaceOrientation();
            if (completion) completion();
            return;
        }
        view->removeFromSuperview();
        // Rolling back turns the unfinished appearance round before ending it: the controller goes
        // back to disappearing and a covered host to appearing, both without animation.
        controller->beginAppearanceTransition(false, false);
        if (covers) host->beginAppearanceTransition(true, false);
        controller->endAppearanceTransition();
        if (covers) host->endAppearanceTransition();
        // Removing the link lets the host present again after a cancelled transition.
        host->clearPresentedViewController();
        controller->setPresentationController(nullptr);
        pc->presentationTransitionDidEnd(false);
        controller->setBeingPresented(false);
        host->setTransitioning(false);
        if (animator) animator->animationEnded(false);
    });
    if (startAnimatedTransition(animator, interactive, context)) return;
    // Without an animator the view goes straight to its final place and the context is completed
    // here, whatever `animated` says.
    view->setFrame(finalFrame);
    window->addSubview(view);
    context->completeTransition(true);
}

void ModalPresentation::dismiss(const VC& receiver, bool animated, std::function<void()> completion) {
    if (!receiver) return;
    // The target is sought in order: what the receiver presents, then the receiver or its nearest
    // container that is itself presented, then what the outermost container presents. If a
    // presented navigation controller holds a child that presents nothing, dismissing from the
    // child removes the navigation controller.
    VC target = receiver->presentedViewController();
    if (!target) {
        for (VC c = receiver; c; c = c->parentViewController()) {
            if (c->presentingLink().lock()) {
                target = c;
                break;
            }
        }
    }
    // A child that presented nothing itself and is not presented: its outermost
    // container presented for it, and dismisses what it presented.
    if (!target) target = presentationHost(receiver, UIModalPresentationStyle::FullScreen)->presentedViewController();
    if (!target) return;
    VC host = target->presentingLink().lock();
    if (!host) return;
    if (host->isTransitioning()) {
        DDLogWarn("Attempt to dismiss a view controller while a presentation or dismissal is in progress");
        return;
    }
    // Everything presented above the target goes with it.
    std::vector<VC> stack{target};
    while (auto above = stack.back()->presentedViewController()) stack.push_back(above);

    auto pc = target->presentationController();
    // The value stored when the target was presented, not one worked out again from a style that
    // may have changed since.
    const bool covers = pc && pc->coversPresenter();
    auto window = target->view()->window();
    // The target's view may be in no window. The host's can be missing too, which is why the
    // closure tests the pointer before using it.
    if (!window) window = host->view()->window();

    host->setTransitioning(true);
    target->setBeingDismissed(true);
    // Topmost first: if the target A presents B, the stack is {A, B} and B starts to disappear
    // before A.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) (*it)->beginAppearanceTransition(false, animated);
    if (covers) host->beginAppearanceTransition(true, animated);
    if (pc) pc->dismissalTransitionWillBegin();

    std::shared_ptr<UIViewControllerAnimatedTransitioning> animator;
    std::shared_ptr<UIViewControllerInteractiveTransitioning> interactive;
    if (auto transitioning = target->transitioningDelegate()) {
        // The target's delegate alone supplies the animation; screens above the target have no
        // animator of their own and leave when the closure runs.
        animator = transitioning->animationControllerForDismissedController(target);
        if (animator) interactive = transitioning->interactionControllerForDismissal(animator);
    }
    // The roles are swapped compared with presenting: the target is the one left and the host the
    // one returned to.
    auto context = std::make_shared<UIViewControllerContextTransitioning>(
        window, target, host, animated, pc ? pc->presentationStyle() : UIModalPresentationStyle::FullScreen);
    context->setInitialFrame(target.get(), target->view()->frame());
    context->setFinalFrame(host.get(), host->view()->frame());
    context->setAnimator(animator);
    context->setCompletion([host, target, stack, pc, covers, window, animator,
                            completion = std::move(completion)](bool completed) {
        if (completed) {
            // The views leave the window first, then the appearance transitions end, and the links
            // are cleared last, so the disappearance callbacks can still see who presented whom.
            for (auto it = stack.rbegin(); it != stack.rend(); ++it) (*it)->view()->removeFromSuperview();
            for (auto it = stack.rbegin(); it != stack.rend(); ++it) (*it)->endAppearanceTransition();
            if (covers) host->endAppearanceTransition();
            for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
                (*it)->clearPresentedViewController();
                (*it)->setPresentationController(nullptr);
            }
            // The loop above cleared what the stack's own members present; the host's link to the
            // target is separate.
            host->clearPresentedViewController();
            if (pc) pc->dismissalTransitionDidEnd(true);
            target->setBeingDismissed(false);
            // The host is free again before the completion runs, so a caller can present the next
            // screen from there.
            host->setTransitioning(false);
            if (animator) animator->animationEnded(true);
            if (window) window->layoutIfNeeded();
            // A screen that let the interface turn may be gone.
            UIDevice::currentDevice()->updateInterfaceOrientation();
            if (completion) completion();
            return;
        }
        // Rolled back: the presented screens stay.
        for (const auto& c : stack) {
            // Goes from the target upwards, because each added view lands in front of the earlier
            // ones; the reverse order would put the target over the screens it presents.
            if (!c->view()->superview() && window) window->addSubview(c->view());
        }
        // Reverses the disappearance begun earlier, then the matching calls below end it, so the
        // callbacks stay paired.
        for (const auto& c : stack) c->beginAppearanceTransition(true, false);
        if (covers) host->beginAppearanceTransition(false, false);
        for (const auto& c : stack) c->endAppearanceTransition();
        if (covers) host->endAppearanceTransition();
        // Links and presentation controllers are left in place here, so the screens remain
        // presented and can be dismissed again later.
        if (pc) pc->dismissalTransitionDidEnd(false);
        target->setBeingDismissed(false);
        host->setTransitioning(false);
        if (animator) animator->animationEnded(false);
    });
    if (startAnimatedTransition(animator, interactive, context)) return;
    // With no animator, the context is completed at once and the closure above takes the views
    // down.
    context->completeTransition(true);
}

}  // namespace platform
