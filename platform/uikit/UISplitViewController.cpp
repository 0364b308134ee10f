/*
 * Arranges a primary and a secondary child controller in one container view according to size
 * class and display mode. controllers_ holds the primary at index 0 and the secondary at index 1.
 * Changes to the children, the mode or the layout all end in placeChildren(), which can be run
 * repeatedly because it compares each child's superview with the container before adding or
 * removing it. Showing a controller first offers the request to the delegate, then either pushes
 * onto a navigation controller in the primary slot or replaces a child.
 */
#include "platform/uikit/UISplitViewController.h"

#include <algorithm>

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIView.h"

namespace platform {

UISplitViewController::UISplitViewController() = default;

void UISplitViewController::setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers) {
    auto self = std::static_pointer_cast<UIViewController>(shared_from_this());
    const bool onScreen = isViewLoaded() && appearState() == AppearState::Appeared;
    for (const auto& c : controllers_) {
        // Controllers present in both the old and the new list are left alone, so they keep their
        // parent and get no disappearance calls.
        if (std::find(controllers.begin(), controllers.end(), c) != controllers.end()) continue;
        // Removal follows the containment order: announce the move, take the view out between the
        // two appearance calls, then detach from the parent.
        c->willMoveToParentViewController(nullptr);
        if (onScreen) c->beginAppearanceTransition(false, false);
        if (c->isViewLoaded()) c->view()->removeFromSuperview();
        if (onScreen) c->endAppearanceTransition();
        c->removeFromParentViewController();
    }
    for (const auto& c : controllers) {
        if (c->parentViewController() == self) continue;
        addChildViewController(c);
        c->didMoveToParentViewController(self);
    }
    // Stored before placing, because placeChildren() reads the children from controllers_.
    controllers_ = std::move(controllers);
    placeChildren();
}

void UISplitViewController::setPreferredDisplayMode(UISplitViewControllerDisplayMode mode) {
    preferredDisplayMode_ = mode;
    // displayMode() prefers currentMode_, so without this reset it would return the earlier mode
    // and the new preference would have no effect.
    currentMode_.reset();
    changeDisplayMode(displayMode());
}

UISplitViewControllerDisplayMode UISplitViewController::displayMode() const {
    if (currentMode_) return *currentMode_;
    if (preferredDisplayMode_ != UISplitViewControllerDisplayMode::Automatic) return preferredDisplayMode_;
    const bool landscape = UIInterfaceOrientationIsLandscape(UIApplication::sharedApplication()->statusBarOrientation());
    return landscape ? UISplitViewControllerDisplayMode::AllVisible : UISplitViewControllerDisplayMode::PrimaryHidden;
}

bool UISplitViewController::isCollapsed() const {
    return traitCollection().horizontalSizeClass == UIUserInterfaceSizeClass::Compact;
}

double UISplitViewController::primaryColumnWidth() const {
    double width = minimumPrimaryColumnWidth;
    // A fraction of zero or less means the minimum width. With limits of 200 and 400, a fraction
    // of 0.25 on a 1024-point view gives 256, while 0.5 gives 512 and is cut to 400.
    if (preferredPrimaryColumnWidthFraction > 0 && isViewLoaded()) {
        width = preferredPrimaryColumnWidthFraction *
                const_cast<UISplitViewController*>(this)->view()->bounds().size.width;
    }
    return std::clamp(width, minimumPrimaryColumnWidth, std::max(minimumPrimaryColumnWidth, maximumPrimaryColumnWidth));
}

std::shared_ptr<UIBarButtonItem> UISplitViewController::displayModeButtonItem() {
    if (!displayModeButtonItem_) {
        displayModeButtonItem_ = std::make_shared<UIBarButtonItem>(std::optional<std::string>("Master"),
                                                                   UIBarButtonItemStyle::Plain);
        // The controller owns the button, so its action holds the controller weakly to avoid a
        // cycle.
        std::weak_ptr<UISplitViewController> weak = std::static_pointer_cast<UISplitViewController>(shared_from_this());
        displayModeButtonItem_->setTargetAction(weak, "displayModeButtonPressed:", [weak](UIBarButtonItem&) {
            auto self = weak.lock();
            if (!self) return;
            auto mode = UISplitViewControllerDisplayMode::Automatic;
            if (auto d = self->delegate()) mode = d->targetDisplayModeForActionInSplitViewController(*self);
            // Automatic, from the delegate or for lack of one, means toggle: a hidden primary
            // comes in as an overlay, and any other mode hides it. From AllVisible, repeated
            // presses therefore give hidden, overlay, hidden.
            if (mode == UISplitViewControllerDisplayMode::Automatic) {
                mode = self->displayMode() == UISplitViewControllerDisplayMode::PrimaryHidden
                           ? UISplitViewControllerDisplayMode::PrimaryOverlay
                           : UISplitViewControllerDisplayMode::PrimaryHidden;
            }
            self->changeDisplayMode(mode);
        });
    }
    return displayModeButtonItem_;
}

void UISplitViewController::changeDisplayMode(UISplitViewControllerDisplayMode mode) {
    // The delegate hears of the change before the mode is stored and before any view moves.
    if (auto d = delegate()) d->splitViewControllerWillChangeToDisplayMode(*this, mode);
    currentMode_ = mode;
    placeChildren();
}

void UISplitViewController::showViewController(const std::shared_ptr<UIViewController>& controller,
                                               const UISender& sender) {
    // A delegate that returns true has handled the request itself, so nothing more is done.
    if (auto d = delegate(); d && d->splitViewControllerShowViewControllerSender(*this, controller, sender)) return;
    if (!controllers_.empty()) {
        if (auto nav = std::dynamic_pointer_cast<UINavigationController>(controllers_.front())) {
            nav->pushViewController(controller, true);
            return;
        }
    }
    setViewControllers({controller, controllers_.size() > 1 ? controllers_[1] : nullptr});
}

void UISplitViewController::showDetailViewController(const std::shared_ptr<UIViewController>& controller,
                                                     const UISender& sender) {
    if (auto d = delegate(); d && d->splitViewControllerShowDetailViewControllerSender(*this, controller, sender)) {
        return;
    }
    // While collapsed the secondary is not on screen, so the detail is pushed onto the primary's
    // navigation controller if there is one.
    if (isCollapsed() && !controllers_.empty()) {
        if (auto nav = std::dynamic_pointer_cast<UINavigationController>(controllers_.front())) {
            nav->pushViewController(controller, true);
            return;
        }
    }
    auto list = controllers_;
    if (list.size() < 2) list.resize(2);
    list[1] = controller;
    // With no children yet, resizing leaves a null in the primary slot. Dropping it makes the new
    // controller the primary, and setViewControllers() gets a list it can call through.
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    setViewControllers(list);
}

void UISplitViewController::loadView() {
    auto view = std::make_shared<UIView>(UIScreen::mainScreen()->bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view->setBackgroundColor(UIColor::blackColor());
    setView(view);
    placeChildren();
}

// Runs on each layout pass, so the columns follow a change of the container's size.
void UISplitViewController::viewWillLayoutSubviews() { placeChildren(); }

void UISplitViewController::placeChildren() {
    if (!isViewLoaded()) return;
    auto container = view();
    const CGRect b = container->bounds();
    auto primary = controllers_.empty() ? nullptr : controllers_[0];
    auto secondary = controllers_.size() > 1 ? controllers_[1] : nullptr;
    const bool onScreen = appearState() == AppearState::Appeared;
    auto show = [&](const std::shared_ptr<UIViewController>& c, const CGRect& frame) {
        if (!c) return;
        auto v = c->view();
        v->setFrame(frame);
        // A child already in the container just gets its new frame; appearance calls are sent only
        // when its view is actually added.
        if (v->superview() != container) {
            if (onScreen) c->beginAppearanceTransition(true, false);
            container->addSubview(v);
            if (onScreen) c->endAppearanceTransition();
        }
    };
    auto hide = [&](const std::shared_ptr<UIViewController>& c) {
        if (!c || !c->isViewLoaded() || c->view()->superview() != container) return;
        if (onScreen) c->beginAppearanceTransition(false, false);
        c->view()->removeFromSuperview();
        if (onScreen) c->endAppearanceTransition();
    };
    // Being collapsed overrides the display mode: the primary fills the whole container.
    if (isCollapsed()) {
        hide(secondary);
        show(primary, b);
        return;
    }
    const double pw = primaryColumnWidth();
    switch (displayMode()) {
        case UISplitViewControllerDisplayMode::AllVisible:
            show(primary, {{0, 0}, {pw, b.size.height}});
            // One point is left between the columns, where the container's background shows. With
            // a 320-point primary in a 1024-point view, the secondary starts at 321 and is 703
            // wide; the max keeps the width from going negative in a narrow view.
            show(secondary, {{pw + 1, 0}, {std::max(0.0, b.size.width - pw - 1), b.size.height}});
            break;
        case UISplitViewControllerDisplayMode::PrimaryOverlay:
            show(secondary, b);
            show(primary, {{0, 0}, {pw, b.size.height}});
            // A primary that was already in the container is not added again, so a secondary added
            // just now would cover it without this.
            if (primary) container->bringSubviewToFront(primary->view());
            break;
        default:
            hide(primary);
            show(secondary, b);
            break;
    }
}

}  // namespace platform
