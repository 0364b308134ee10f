/*
 * Turns the states of one pinch into calls on the percent-driven base class: the start records the
 * scale and pops, each change is measured against that scale, and the end reads the fraction
 * reached.
 */
#include "ui/common/ZoomInOutPercentDriventInteractiveTransition.h"

#include <algorithm>

#include "platform/log/DDLog.h"

namespace kestrin {

using State = platform::UIGestureRecognizerState;

void ZoomInOutPercentDriventInteractiveTransition::handlePinch(platform::UIPinchGestureRecognizer& pinch) {
    const double scale = pinch.scale();
    switch (pinch.state()) {
        case State::Began:
            DDLogDebug("start");
            // Set before the pop, so that code reading interactive() during the pop already sees
            // true.
            interactive_ = true;
            startScale_ = scale;
            if (auto navigation = parent_.lock()) navigation->popViewControllerAnimated(true);
            break;
        // From a start scale of 1.0, a scale of 0.4 gives 0.6, while 2.0 gives -1, raised to -0.5.
        case State::Changed:
            // A start scale of 0 cannot come from a pinch; it would divide by zero.
            if (startScale_ > 0) updateInteractiveTransition(std::max(1 - scale / startScale_, kMinimumFraction));
            break;
        case State::Ended:
        case State::Cancelled:
            // Exactly 0.5 rolls back. A cancelled gesture is judged like a released one, so it can
            // finish too.
            if (percentComplete() > 0.5) {
                finishInteractiveTransition();
            } else {
                cancelInteractiveTransition();
            }
            DDLogDebug("end");
            interactive_ = false;
            break;
        default:
            break;
    }
}

}  // namespace kestrin
