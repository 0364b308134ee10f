/*
 * Places the incoming view at its start frame, then animates both views in one block, so they move
 * in step. Nothing is kept between calls: the animation blocks hold the views until they have run.
 */
#include "ui/auth/ChildScreenSwitcher.h"

#include "platform/uikit/UIView.h"

namespace kestrin {
namespace {

// Sets the origin rather than adding to it: a 320-wide frame with dx -320 sits just left of the
// container.
platform::CGRect shifted(platform::CGRect frame, double dx) {
    frame.origin.x = dx;
    frame.origin.y = 0;
    return frame;
}

}  // namespace

void ChildScreenSwitcher::switchViews(const std::shared_ptr<platform::UIView>& container,
                                      const std::shared_ptr<platform::UIView>& outgoing,
                                      const std::shared_ptr<platform::UIView>& incoming, Transition transition,
                                      std::function<void()> completion) {
    // The completion does not run in this case.
    if (!container || !incoming) return;
    const platform::CGRect bounds = container->bounds();
    const double width = bounds.size.width;
    incoming->setAlpha(1);
    switch (transition) {
        case Transition::Forward: incoming->setFrame(shifted(bounds, width)); break;
        case Transition::Back: incoming->setFrame(shifted(bounds, -width)); break;
        case Transition::Fade:
            incoming->setFrame(bounds);
            incoming->setAlpha(0);
            break;
    }
    if (incoming->superview() != container) container->addSubview(incoming);
    // When a view replaces itself, it must be neither moved out nor removed at the end.
    const bool sameView = outgoing == incoming;
    platform::UIView::animateWithDuration(
        kDuration,
        [=] {
            incoming->setFrame(bounds);
            incoming->setAlpha(1);
            if (!outgoing || sameView) return;
            if (transition == Transition::Fade) outgoing->setAlpha(0);
            else outgoing->setFrame(shifted(bounds, transition == Transition::Forward ? -width : width));
        },
        [outgoing, sameView, completion = std::move(completion)](bool) {
            // Removal waits for the end, as the outgoing view must stay visible while it leaves.
            if (outgoing && !sameView) outgoing->removeFromSuperview();
            if (completion) completion();
        });
}

}  // namespace kestrin
