/*
 * Slides the destination's view in over the source by hand, then swaps the two controllers in the
 * navigation stack. perform() starts the animation and queues animationDone() on the main queue
 * after the same kDuration, so the stack changes once the view has reached its place.
 */
#include "ui/sharing/SharingPushNoAnimationSegue.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIView.h"

namespace kestrin {

void SharingPushNoAnimationSegue::perform() {
    auto source = sourceViewController();
    auto destination = destinationViewController();
    if (!source || !destination) return;
    destination->viewWillAppear(true);
    destination->viewDidAppear(true);
    auto destinationView = destination->view();
    source->view()->addSubview(destinationView);
    const platform::CGRect frame = destinationView->frame();
    platform::CGRect outside = frame;
    // Two widths to the right of the origin: a 320-wide view starts at x 640 and slides back to
    // its own frame.
    outside.origin.x = 2 * frame.size.width;
    destinationView->setFrame(outside);
    platform::UIView::animateWithDuration(kDuration, [destinationView, frame] { destinationView->setFrame(frame); });
    // The navigation controller is taken now: once popped, the source has none.
    std::weak_ptr<platform::UINavigationController> navigation = source->navigationController();
    // The delayed block needs an object to call animationDone() on after perform() has returned,
    // so it owns a second segue with the same identifier, source and destination.
    auto self = std::make_shared<SharingPushNoAnimationSegue>(identifier(), source, destination);
    platform::DispatchQueue::main()->after(kDuration, [self, navigation, destination] {
        if (navigation.lock()) self->animationDone(destination);
    });
}

void SharingPushNoAnimationSegue::animationDone(const std::shared_ptr<platform::UIViewController>& destination) {
    auto navigation = sourceViewController() ? sourceViewController()->navigationController() : nullptr;
    if (!navigation || !destination) return;
    // The pop must come first: it takes off the top controller, which after the push would be the
    // destination.
    navigation->popViewControllerAnimated(true);
    navigation->pushViewController(destination, false);
}

}  // namespace kestrin
