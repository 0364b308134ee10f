#pragma once

#include <memory>

#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIPercentDrivenInteractiveTransition.h"
#include "platform/uikit/UIPinchGestureRecognizer.h"

namespace kestrin {

// The interactive zoom between a card collection and an item: a pinch that
// starts pops the navigation controller, its scale drives the transition
// (pinching in by half of the start scale is half-way), and on release the
// transition finishes past half-way, else rolls back. Main thread.
class ZoomInOutPercentDriventInteractiveTransition : public platform::UIPercentDrivenInteractiveTransition {
public:
    ZoomInOutPercentDriventInteractiveTransition() = default;
    // The navigation controller is not owned.
    explicit ZoomInOutPercentDriventInteractiveTransition(
        const std::shared_ptr<platform::UINavigationController>& navigationController)
        : parent_(navigationController) {}

    std::shared_ptr<platform::UINavigationController> parent() const { return parent_.lock(); }
    bool interactive() const { return interactive_; }
    void setInteractive(bool on) { interactive_ = on; }
    double startScale() const { return startScale_; }

    // The pinch's action.
    void handlePinch(platform::UIPinchGestureRecognizer& pinch);
    // Scrolling does not drive the zoom.
    void handleScrollOffset(double) {}

    // Pinching outward reports no less than this.
    static constexpr double kMinimumFraction = -0.5;

private:
    std::weak_ptr<platform::UINavigationController> parent_;
    bool interactive_ = false;
    double startScale_ = 1;
};

}  // namespace kestrin
