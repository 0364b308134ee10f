#pragma once

#include <memory>
#include <optional>

#include "platform/graphics/UIGeometry.h"
#include "platform/uikit/UIViewControllerAnimatedTransitioning.h"
#include "ui/common/ZoomInOutAnimatorControllerSource.h"
#include "ui/common/ZoomInOutAnimatorControllerTarget.h"

namespace platform {
class UIView;
class UIViewController;
}  // namespace platform

namespace kestrin {

// Animates the presentation of an item's full view out of its card in the
// list (zoom in, isPresenting NO) and its dismissal back into the card (zoom
// out, isPresenting YES) over 0.4 s: the detail's card starts over the list
// card, the background fades and the keyboard-like views slide from the
// bottom edge. A card that is not on screen zooms from the whole list. Holds
// both controllers weakly; lives for one transition. Main thread.
class ZoomInOutAnimator : public platform::UIViewControllerAnimatedTransitioning {
public:
    static constexpr double kDuration = 0.4;

    // The zoom of a detail side back into the list side that opened it.
    static std::shared_ptr<ZoomInOutAnimator> dismissalAnimator(const std::shared_ptr<platform::UIViewController>& detail,
                                                                const std::shared_ptr<platform::UIViewController>& list);

    double transitionDuration(const std::shared_ptr<platform::UIViewControllerContextTransitioning>& context) override;
    void animateTransition(const std::shared_ptr<platform::UIViewControllerContextTransitioning>& context) override;
    void animationEnded(bool) override {}
    void animateWithSingleCardController(const std::shared_ptr<platform::UIViewController>& controller,
                                         const std::shared_ptr<platform::UIViewControllerContextTransitioning>& context);

    // A controller's own zoom info, else the first among its children, depth first.
    static std::optional<ZoomingViewInfo> zoomingViewInfoFromController(
        const std::shared_ptr<platform::UIViewController>& controller);
    // The transform Z whose inverse, applied to a view of centre c, puts a
    // detail card of centre d over a list card of centre l, s times smaller:
    // a scale of s followed by a translation of (d - l) + (s - 1)(c - l).
    // All three points are in the container's coordinates.
    static platform::CGAffineTransform zoomTransform(double s, platform::CGPoint l, platform::CGPoint d,
                                                     platform::CGPoint c);
    static platform::CGAffineTransform inverted(const platform::CGAffineTransform& t);
    platform::CGAffineTransform superTransformwithTxTyWithScaleForView(double tx, double ty, double s,
                                                                       const std::shared_ptr<platform::UIView>& view);

    bool isPresenting() const { return isPresenting_; }
    void setIsPresenting(bool presenting) { isPresenting_ = presenting; }
    std::shared_ptr<platform::UIViewController> myCollectionViewController() const {
        return myCollectionViewController_.lock();
    }
    // The controller must adopt ZoomInOutAnimatorControllerSource.
    void setMyCollectionViewController(const std::shared_ptr<platform::UIViewController>& controller) {
        myCollectionViewController_ = controller;
    }
    std::shared_ptr<platform::UIViewController> myDetailController() const { return myDetailController_.lock(); }
    // The controller must adopt ZoomInOutAnimatorControllerTarget.
    void setMyDetailController(const std::shared_ptr<platform::UIViewController>& controller) {
        myDetailController_ = controller;
    }

private:
    bool isPresenting_ = false;
    std::weak_ptr<platform::UIViewController> myCollectionViewController_;
    std::weak_ptr<platform::UIViewController> myDetailController_;
};

}  // namespace kestrin
