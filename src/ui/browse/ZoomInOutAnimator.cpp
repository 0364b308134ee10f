/*
 * Builds the zoom between a list card and the full detail view as one transform on the detail's
 * carrying view. animateTransition picks the detail side and passes it to
 * animateWithSingleCardController, which measures both cards in container coordinates and derives
 * the transform that lays one over the other. Presentation animates from that transform to
 * identity, dismissal from the current look towards it. The completion restores the recorded looks
 * on a cancel, then reports to the context. Both controllers and the direction must be set
 * beforehand.
 */
#include "ui/browse/ZoomInOutAnimator.h"

#include <utility>
#include <vector>

#include "platform/log/DDLog.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIViewControllerContextTransitioning.h"

namespace kestrin {

using platform::CGAffineTransform;
using platform::CGPoint;

// The caller must keep both controllers alive until the animation is built; if either is gone by
// then, the transition completes without a zoom.
std::shared_ptr<ZoomInOutAnimator> ZoomInOutAnimator::dismissalAnimator(
    const std::shared_ptr<platform::UIViewController>& detail, const std::shared_ptr<platform::UIViewController>& list) {
    auto animator = std::make_shared<ZoomInOutAnimator>();
    animator->setMyCollectionViewController(list);
    animator->setMyDetailController(detail);
    // YES: the detail side is the one leaving.
    animator->setIsPresenting(true);
    return animator;
}

double ZoomInOutAnimator::transitionDuration(const std::shared_ptr<platform::UIViewControllerContextTransitioning>&) {
    return kDuration;
}

void ZoomInOutAnimator::animateTransition(const std::shared_ptr<platform::UIViewControllerContextTransitioning>& context) {
    if (!context) return;
    // Either key yields the detail side: it is the one arriving when isPresenting_ is false and
    // the one leaving when it is true.
    auto controller = context->viewControllerForKey(isPresenting_ ? platform::UITransitionContextFromViewControllerKey
                                                                  : platform::UITransitionContextToViewControllerKey);
    animateWithSingleCardController(controller, context);
}

std::optional<ZoomingViewInfo> ZoomInOutAnimator::zoomingViewInfoFromController(
    const std::shared_ptr<platform::UIViewController>& controller) {
    if (!controller) return std::nullopt;
    if (auto target = std::dynamic_pointer_cast<ZoomInOutAnimatorControllerTarget>(controller)) {
        // A target without info does not end the search; its children are still asked.
        if (auto info = target->zoomingViewInfo()) return info;
    }
    for (const auto& child : controller->childViewControllers()) {
        if (auto info = zoomingViewInfoFromController(child)) return info;
    }
    return std::nullopt;
}

// With s = 2, l = (100, 100), d = (200, 300) and c = (200, 400), the translation is (100 + 100,
// 200 + 300) = (200, 500). The inverse takes the detail card's centre from (0, -100) relative to c
// to (-200, -600) / 2 = (-100, -300), which is l.
CGAffineTransform ZoomInOutAnimator::zoomTransform(double s, CGPoint l, CGPoint d, CGPoint c) {
    const double tx = (d.x - l.x) + (s - 1) * (c.x - l.x);
    const double ty = (d.y - l.y) + (s - 1) * (c.y - l.y);
    return platform::CGAffineTransformConcat(platform::CGAffineTransformMakeScale(s, s),
                                             platform::CGAffineTransformMakeTranslation(tx, ty));
}

CGAffineTransform ZoomInOutAnimator::inverted(const CGAffineTransform& t) {
    const double determinant = t.a * t.d - t.b * t.c;
    // A singular matrix comes back unchanged. For a scale of 2 and a translation of 200 the
    // determinant is 4, giving a scale of 0.5 and a translation of -400 / 4 = -100.
    if (determinant == 0) return t;
    CGAffineTransform result;
    result.a = t.d / determinant;
    result.b = -t.b / determinant;
    result.c = -t.c / determinant;
    result.d = t.a / determinant;
    result.tx = (t.c * t.ty - t.d * t.tx) / determinant;
    result.ty = (t.b * t.tx - t.a * t.ty) / determinant;
    return result;
}

// Moves the view as if the whole list were scaled by s about the card's centre z and then shifted
// by (tx, ty). With s = 2, tx = 10, v.x = 150 and z.x = 100, the shift is 10 + 50 = 60 and the
// centre lands at 210.
CGAffineTransform ZoomInOutAnimator::superTransformwithTxTyWithScaleForView(double tx, double ty, double s,
                                                                            const std::shared_ptr<platform::UIView>& view) {
    auto list = myCollectionViewController();
    CGPoint z;
    if (auto info = zoomingViewInfoFromController(list)) z = info->center;
    CGPoint v = view ? view->center() : CGPoint{};
    if (view && list && view->superview()) v = view->superview()->convertPointToView(v, list->view().get());
    return platform::CGAffineTransformConcat(
        platform::CGAffineTransformMakeScale(s, s),
        platform::CGAffineTransformMakeTranslation(tx + (s - 1) * (v.x - z.x), ty + (s - 1) * (v.y - z.y)));
}

void ZoomInOutAnimator::animateWithSingleCardController(
    const std::shared_ptr<platform::UIViewController>& controller,
    const std::shared_ptr<platform::UIViewControllerContextTransitioning>& context) {
    auto detailController = myDetailController();
    auto listController = myCollectionViewController();
    auto target = std::dynamic_pointer_cast<ZoomInOutAnimatorControllerTarget>(detailController);
    auto source = std::dynamic_pointer_cast<ZoomInOutAnimatorControllerSource>(listController);
    auto container = context->containerView();
    // A controller that was released, or that does not adopt its interface, shows up here as null.
    if (!controller || !target || !source || !container) {
        // Nothing to zoom between: the transition still ends.
        if (controller && container && !isPresenting_) container->addSubview(controller->view());
        context->completeTransition(!context->transitionWasCancelled());
        return;
    }
    // Added before measuring, because converting points to the container needs the detail's views
    // to be in its hierarchy.
    container->addSubview(controller->view());

    auto scrollView = target->backgroundScrollView();
    const auto detailInfo = target->zoomingViewInfo();
    const ZoomingViewInfo listInfo = source->zoomingViewInfoForItemId(target->itemIDDisplayed().value_or(""));
    const double listWidth = listInfo.view ? listInfo.view->frame().size.width : 0;
    const double detailWidth = detailInfo && detailInfo->view ? detailInfo->view->frame().size.width : 0;
    // A detail card 300 wide and a list card 150 wide give s = 2, so the carrying view shrinks to
    // half. A missing view or a zero width gives 1.
    const double s = listWidth > 0 && detailWidth > 0 ? detailWidth / listWidth : 1;
    const CGPoint l = listController->view()->convertPointToView(listInfo.center, container.get());
    // The detail's card and the carrying view's centre, about which its
    // transform applies, are both taken in the container, so that the card
    // starts exactly over the list card whatever bars sit above the detail.
    const CGPoint d = detailInfo ? detailController->view()->convertPointToView(detailInfo->center, container.get()) : l;
    CGPoint c = container->center();
    if (scrollView && scrollView->superview()) {
        c = scrollView->superview()->convertPointToView(scrollView->center(), container.get());
    }
    DDLogInfo("center of card x = {:f}, y = {:f}, scale = {:f}", l.x, l.y, s);
    const CGAffineTransform zoomBack = inverted(zoomTransform(s, l, d, c));
    const double height = detailController->view()->frame().size.height;
    const CGAffineTransform keyboard = platform::CGAffineTransformMakeTranslation(0, height);

    auto background = target->backgroundView();
    auto keyboardViews = target->listOfViewsToMakeAppearAsAKeyboardDuringAnimation();
    auto hidden = target->listOfViewsToHideDuringAnimation();
    std::shared_ptr<platform::UIView> navigationBar;
    if (auto navigation = detailController->navigationController()) navigationBar = navigation->navigationBar();
    auto detailView = controller->view();
    auto listView = listController->view();
    auto setAlpha = [](const std::shared_ptr<platform::UIView>& view, double alpha) {
        if (view) view->setAlpha(alpha);
    };
    auto setTransform = [](const std::shared_ptr<platform::UIView>& view, const CGAffineTransform& transform) {
        if (view) view->setTransform(transform);
    };

    // What every animated view looks like before the zoom: a cancelled
    // transition (a pull-down let go too early) puts it back, so that the
    // screen that stays is shown as it was.
    std::vector<std::pair<std::shared_ptr<platform::UIView>, std::pair<double, CGAffineTransform>>> before;
    // Null views are dropped here, so the restore loop needs no check. A view found in two lists
    // is recorded twice with the same look, as no look has been changed yet.
    auto keep = [&before](const std::shared_ptr<platform::UIView>& view) {
        if (view) before.push_back({view, {view->alpha(), view->transform()}});
    };
    for (const auto& view : {background, scrollView, navigationBar, detailView, listView}) keep(view);
    for (const auto& view : keyboardViews) keep(view);
    for (const auto& view : hidden) keep(view);

    std::function<void()> changes;
    std::function<void()> ending;
    // Presentation: the starting look is set at once, outside the animated changes, so that the
    // zoom has a state to run from.
    if (!isPresenting_) {
        setTransform(listView, platform::CGAffineTransformIdentity);
        setAlpha(scrollView, 0);
        setAlpha(background, 0);
        setTransform(scrollView, zoomBack);
        setAlpha(navigationBar, 0);
        for (const auto& view : hidden) setAlpha(view, 0);
        for (const auto& view : keyboardViews) setTransform(view, keyboard);
        // The closures copy the view pointers and transforms and use nothing of the animator, so
        // they outlive it without harm.
        changes = [=] {
            setAlpha(background, 1);
            setAlpha(scrollView, 1);
            setTransform(scrollView, platform::CGAffineTransformIdentity);
            setAlpha(navigationBar, 1);
            setTransform(detailView, platform::CGAffineTransformIdentity);
            setAlpha(listView, 1);
            for (const auto& view : keyboardViews) setTransform(view, platform::CGAffineTransformIdentity);
        };
        ending = [=] {
            setTransform(listView, platform::CGAffineTransformIdentity);
            for (const auto& view : hidden) setAlpha(view, 1);
        };
    } else {
        // Dismissal: the hidden views vanish at once and no ending is set, so only a cancel brings
        // them back.
        setTransform(detailView, platform::CGAffineTransformIdentity);
        for (const auto& view : hidden) setAlpha(view, 0);
        changes = [=] {
            setAlpha(background, 0);
            setTransform(listView, platform::CGAffineTransformIdentity);
            setAlpha(scrollView, 0);
            setTransform(scrollView, zoomBack);
            setAlpha(navigationBar, 0);
            for (const auto& view : keyboardViews) setTransform(view, keyboard);
        };
    }
    // The finished flag is ignored; the context decides whether the transition was cancelled. The
    // views get their final look before completeTransition, which ends the transition.
    auto completion = [context, ending, before](bool) {
        if (context->transitionWasCancelled()) {
            for (const auto& [view, look] : before) {
                view->setAlpha(look.first);
                view->setTransform(look.second);
            }
        } else if (ending) {
            ending();
        }
        context->completeTransition(!context->transitionWasCancelled());
    };
    if (context->isInteractive()) {
        platform::UIView::animateWithDuration(transitionDuration(context), 0, 0, changes, completion);
    } else {
        // A damping ratio of 1.0 lets the spring settle without bouncing.
        platform::UIView::animateWithDurationUsingSpring(transitionDuration(context), 0, 1.0, 0.5, 0, changes,
                                                         completion);
    }
}

}  // namespace kestrin
