#pragma once

#include <memory>

#include "platform/uikit/UIPresentationController.h"
#include "platform/uikit/UIView.h"

namespace kestrin {

// Shows the presented screen at a fixed 600 x 700 points, centred in the
// container, over a dimming view that fades in with the presentation and out
// with the dismissal. A cancelled presentation drops its dimming view, so the
// next one makes a new one. Main thread.
class CustomPresentationController : public platform::UIPresentationController {
public:
    using platform::UIPresentationController::UIPresentationController;

    static constexpr platform::CGSize kPresentedSize{600, 700};

    const std::shared_ptr<platform::UIView>& dimmingView() const { return dimmingView_; }

    // The fixed size, centred in the container.
    platform::CGRect frameOfPresentedViewInContainerView() override;
    void presentationTransitionWillBegin() override;
    void presentationTransitionDidEnd(bool completed) override;
    void dismissalTransitionWillBegin() override;
    void dismissalTransitionDidEnd(bool completed) override;

protected:
    // The view laid behind the presented screen, as large as the container.
    // Here a still picture of what the container shows, darkened; a blurred
    // view can take its place by overriding this.
    virtual std::shared_ptr<platform::UIView> makeDimmingView(const platform::CGRect& bounds);

private:
    std::shared_ptr<platform::UIView> dimmingView_;
};

}  // namespace kestrin
