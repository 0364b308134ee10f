/*
 * Swaps the child controllers shown as pages and keeps containment, appearance and the view
 * hierarchy in step. Both routes, setViewControllers from code and simulateUserSwipe from the
 * swipe recognizers, end in show(), which compares the old and new pages and runs the parent and
 * appearance calls only for those that come or go. The swipe route alone asks the data source for
 * a neighbour and calls the delegate around the swap.
 */
#include "platform/uikit/UIPageViewController.h"

#include <algorithm>

#include "platform/uikit/UIPageViewControllerDataSource.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UISwipeGestureRecognizer.h"
#include "platform/uikit/UIView.h"

namespace platform {

void UIPageViewController::loadView() {
    auto view = std::make_shared<UIView>(UIScreen::mainScreen()->bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setView(view);
    // The user's swipes turn the pages.
    std::weak_ptr<UIPageViewController> weak = std::static_pointer_cast<UIPageViewController>(shared_from_this());
    const bool horizontal = orientation_ == UIPageViewControllerNavigationOrientation::Horizontal;
    for (const bool forward : {true, false}) {
        auto swipe = std::make_shared<UISwipeGestureRecognizer>();
        swipe->setDirection(horizontal ? (forward ? UISwipeGestureRecognizerDirectionLeft : UISwipeGestureRecognizerDirectionRight)
                                       : (forward ? UISwipeGestureRecognizerDirectionUp : UISwipeGestureRecognizerDirectionDown));
        // The view keeps the recognizer and this controller keeps the view, so the handler holds
        // the controller weakly; a strong capture would close a cycle.
        swipe->addTarget(weak, [weak, forward](UIGestureRecognizer&) {
            if (auto self = weak.lock()) {
                self->simulateUserSwipe(forward ? UIPageViewControllerNavigationDirection::Forward
                                                : UIPageViewControllerNavigationDirection::Reverse);
            }
        });
        view->addGestureRecognizer(swipe);
    }
    // show() leaves the hierarchy alone while this view is not loaded, so pages set earlier get
    // their views added here.
    for (const auto& page : pages_) view->addSubview(page->view());
}

void UIPageViewController::viewWillLayoutSubviews() {
    for (const auto& page : pages_) {
        if (page->isViewLoaded()) page->view()->setFrame(view()->bounds());
    }
}

void UIPageViewController::show(const std::vector<std::shared_ptr<UIViewController>>& controllers) {
    auto self = std::static_pointer_cast<UIViewController>(shared_from_this());
    // A copy, because pages_ is replaced below while the old list is still needed to find who
    // leaves. Going from {A, B} to {B, C} adds C and removes A; B only gets its frame set again.
    const auto old = pages_;
    // Read once, so that each begin below has its matching end even if a callback changes the
    // state in between.
    const bool onScreen = isViewLoaded() && appearState() == AppearState::Appeared;
    for (const auto& c : controllers) {
        if (std::find(old.begin(), old.end(), c) != old.end()) continue;
        addChildViewController(c);
        // Asks for the view now, so that it is loaded before the appearance transition begins.
        c->view();
    }
    for (const auto& c : old) {
        if (std::find(controllers.begin(), controllers.end(), c) != controllers.end()) continue;
        // Sent while the page is still a child; removeFromParentViewController follows only after
        // its view has left the hierarchy.
        c->willMoveToParentViewController(nullptr);
        if (onScreen) c->beginAppearanceTransition(false, false);
    }
    for (const auto& c : controllers) {
        if (onScreen && std::find(old.begin(), old.end(), c) == old.end()) c->beginAppearanceTransition(true, false);
    }
    for (const auto& c : old) {
        if (std::find(controllers.begin(), controllers.end(), c) != controllers.end()) continue;
        // Views leave and enter between the begin and end appearance calls, so the "did" callbacks
        // find the hierarchy already changed.
        if (c->isViewLoaded()) c->view()->removeFromSuperview();
    }
    pages_ = controllers;
    if (isViewLoaded()) {
        for (const auto& c : controllers) {
            c->view()->setFrame(view()->bounds());
            if (c->view()->superview() != view()) view()->addSubview(c->view());
        }
    }
    for (const auto& c : old) {
        if (std::find(controllers.begin(), controllers.end(), c) != controllers.end()) continue;
        if (onScreen) c->endAppearanceTransition();
        c->removeFromParentViewController();
    }
    for (const auto& c : controllers) {
        if (std::find(old.begin(), old.end(), c) != old.end()) continue;
        if (onScreen) c->endAppearanceTransition();
        // As in UIKit, the container itself reports the end of the move, once the page's view is
        // in place.
        c->didMoveToParentViewController(self);
    }
}

void UIPageViewController::setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers,
                                              UIPageViewControllerNavigationDirection, bool,
                                              std::function<void(bool)> completion) {
    // show() dereferences each controller, so nulls must go first. An empty list is allowed and
    // leaves no page.
    controllers.erase(std::remove(controllers.begin(), controllers.end(), nullptr), controllers.end());
    show(controllers);
    // The swap is immediate, so the completion runs before this method returns.
    if (completion) completion(true);
}

bool UIPageViewController::simulateUserSwipe(UIPageViewControllerNavigationDirection direction) {
    auto ds = dataSource();
    if (!ds || pages_.empty()) return false;
    // Keeps this controller alive through the data source and delegate calls, which may drop the
    // last outside reference.
    auto keep = shared_from_this();
    const auto current = pages_.front();
    auto next = direction == UIPageViewControllerNavigationDirection::Forward
                    ? ds->pageViewControllerViewControllerAfterViewController(*this, current)
                    : ds->pageViewControllerViewControllerBeforeViewController(*this, current);
    if (!next) return false;
    const auto previous = pages_;
    if (auto d = delegate()) d->pageViewControllerWillTransitionToViewControllers(*this, {next});
    show({next});
    // The delegate is held weakly and fetched again here, as it may have gone or been replaced
    // during the swap.
    if (auto d = delegate()) d->pageViewControllerDidFinishAnimatingPreviousViewControllersTransitionCompleted(*this, true, previous, true);
    return true;
}

}  // namespace platform
