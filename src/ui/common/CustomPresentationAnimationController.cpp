/*
 * Slides the transition by changing the container's transform, so all the views in it move
 * together. The flag chooses between going from the present place to one height above, and
 * starting one height above and coming to rest at identity. The context is told of the outcome
 * only when the animation ends.
 */
#include "ui/common/CustomPresentationAnimationController.h"

#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewControllerContextTransitioning.h"

namespace kestrin {

using platform::UIView;

void CustomPresentationAnimationController::animateTransition(
    const std::shared_ptr<platform::UIViewControllerContextTransitioning>& context) {
    auto container = context->containerView();
    const double height = container->bounds().size.height;
    // The cancelled state is read when the animation ends, so a cancellation during the slide
    // still counts.
    auto finish = [context](bool) { context->completeTransition(!context->transitionWasCancelled()); };
    if (isPresenting_) {
        UIView::animateWithDurationUsingSpring(
            kDuration, 0, 1.0, 0.5, 0,
            [container, height] { container->setTransform(platform::CGAffineTransformMakeTranslation(0, -height)); },
            [context, container](bool) {
                // A dismissal that is called off leaves the screen where it was, not slid away.
                if (context->transitionWasCancelled()) container->setTransform(platform::CGAffineTransformIdentity);
                context->completeTransition(!context->transitionWasCancelled());
            });
        return;
    }
    auto to = context->viewControllerForKey(platform::UITransitionContextToViewControllerKey);
    if (auto toView = context->viewForKey(platform::UITransitionContextToViewKey)) {
        toView->setFrame(context->finalFrameForViewController(to));
        container->addSubview(toView);
    }
    // Set outside the animation block, so the slide starts here: with a height of 800 the
    // container goes from -800 to 0.
    container->setTransform(platform::CGAffineTransformMakeTranslation(0, -height));
    UIView::animateWithDurationUsingSpring(
        kDuration, 0, 1.0, 0.5, 0, [container] { container->setTransform(platform::CGAffineTransformIdentity); },
        finish);
}

}  // namespace kestrin
