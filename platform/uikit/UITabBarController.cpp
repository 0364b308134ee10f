/*
 * Shows one of several child controllers at a time, with a tab bar above it at the bottom. Taps
 * travel from the bar to userSelected, which consults the delegate, while code that sets the
 * selection goes straight to setSelectedIndex; both end in the same view swap. The selection is an
 * index into tabs_, with -1 for none, and layoutChildren places the bar and the selected view
 * after each change.
 */
#include "platform/uikit/UITabBarController.h"

#include <algorithm>

#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITabBar.h"
#include "platform/uikit/UITabBarControllerDelegate.h"
#include "platform/uikit/UITabBarItem.h"
#include "platform/uikit/UIView.h"

namespace platform {

UITabBarController::UITabBarController() = default;

// Made on first use rather than in the constructor, where shared_from_this does not work yet. The
// handler holds the controller weakly because the controller owns the bar.
std::shared_ptr<UITabBar> UITabBarController::tabBar() {
    if (!tabBar_) {
        tabBar_ = std::make_shared<UITabBar>();
        std::weak_ptr<UITabBarController> weak = std::static_pointer_cast<UITabBarController>(shared_from_this());
        tabBar_->setSelectionHandler([weak](const std::shared_ptr<UITabBarItem>& item) {
            if (auto self = weak.lock()) self->userSelected(item);
        });
    }
    return tabBar_;
}

std::shared_ptr<UIViewController> UITabBarController::selectedViewController() const {
    if (selected_ < 0 || selected_ >= static_cast<long>(tabs_.size())) return nullptr;
    return tabs_[static_cast<size_t>(selected_)];
}

void UITabBarController::setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers, bool) {
    auto self = std::static_pointer_cast<UIViewController>(shared_from_this());
    // Must be read before tabs_ is replaced, since the index refers to the old list.
    auto oldSelected = selectedViewController();
    const bool onScreen = isViewLoaded() && appearState() == AppearState::Appeared;
    for (const auto& c : tabs_) {
        // Controllers in both lists stay children; only those dropped go through the removal
        // steps.
        if (std::find(controllers.begin(), controllers.end(), c) != controllers.end()) continue;
        c->willMoveToParentViewController(nullptr);
        if (c->isViewLoaded()) c->view()->removeFromSuperview();
        c->removeFromParentViewController();
    }
    for (const auto& c : controllers) {
        if (c->parentViewController() == self) continue;
        addChildViewController(c);
        c->didMoveToParentViewController(self);
    }
    tabs_ = std::move(controllers);
    std::vector<std::shared_ptr<UITabBarItem>> items;
    for (const auto& c : tabs_) items.push_back(c->tabBarItem());
    tabBar()->setItems(items);
    selected_ = -1;
    if (!tabs_.empty()) {
        // The selection follows the controller, not the index: with B selected in A, B, C, a new
        // list C, B selects index 1. If B is gone, index 0 is selected; an empty list leaves -1.
        auto again = std::find(tabs_.begin(), tabs_.end(), oldSelected);
        const long index = again != tabs_.end() ? static_cast<long>(again - tabs_.begin()) : 0;
        // With selected_ at -1, setSelectedIndex sees no outgoing tab, so the dropped controller's
        // disappearance is sent from here, around the switch.
        if (onScreen && oldSelected && again == tabs_.end()) oldSelected->beginAppearanceTransition(false, false);
        setSelectedIndex(index);
        if (onScreen && oldSelected && again == tabs_.end()) oldSelected->endAppearanceTransition();
    }
}

void UITabBarController::setSelectedIndex(long index) {
    // An index out of range leaves the selection as it is.
    if (index < 0 || index >= static_cast<long>(tabs_.size())) return;
    auto from = selectedViewController();
    auto to = tabs_[static_cast<size_t>(index)];
    selected_ = index;
    tabBar()->setSelectedItem(to->tabBarItem());
    // Before the view loads, only the index and the bar's item change, and loadView adds the
    // selected view later. Choosing the current tab again inserts its view only if it has no
    // superview.
    if (!isViewLoaded() || from == to) {
        if (isViewLoaded() && !to->view()->superview()) view()->insertSubviewBelowSubview(to->view(), tabBar());
        layoutChildren();
        return;
    }
    const bool onScreen = appearState() == AppearState::Appeared || appearState() == AppearState::Appearing;
    to->view();  // the incoming tab loads before anyone hears of the switch
    // Both transitions begin before the views are swapped and end after layout, so each controller
    // gets its "will" call before the change and its "did" call after it.
    if (onScreen && from) from->beginAppearanceTransition(false, false);
    if (onScreen) to->beginAppearanceTransition(true, false);
    if (from && from->isViewLoaded()) from->view()->removeFromSuperview();
    view()->insertSubviewBelowSubview(to->view(), tabBar());
    layoutChildren();
    if (onScreen && from) from->endAppearanceTransition();
    if (onScreen) to->endAppearanceTransition();
}

// A controller that is not one of the tabs is ignored.
void UITabBarController::setSelectedViewController(const std::shared_ptr<UIViewController>& controller) {
    auto it = std::find(tabs_.begin(), tabs_.end(), controller);
    if (it != tabs_.end()) setSelectedIndex(static_cast<long>(it - tabs_.begin()));
}

void UITabBarController::userSelected(const std::shared_ptr<UITabBarItem>& item) {
    auto self = std::static_pointer_cast<UITabBarController>(shared_from_this());
    for (size_t i = 0; i < tabs_.size(); ++i) {
        const auto& c = tabs_[i];
        if (c->tabBarItem() != item) continue;
        // The delegate can refuse a tap; selections made in code do not ask it.
        if (auto d = delegate(); d && !d->tabBarControllerShouldSelectViewController(*self, c)) return;
        if (static_cast<long>(i) == selected_) {
            // A tap on the tab already selected takes its navigation stack back to the root, and
            // the delegate is still told of the selection.
            if (auto nav = std::dynamic_pointer_cast<UINavigationController>(c)) nav->popToRootViewControllerAnimated(true);
        } else {
            setSelectedIndex(static_cast<long>(i));
        }
        if (auto d = delegate()) d->tabBarControllerDidSelectViewController(*self, c);
        return;
    }
}

void UITabBarController::loadView() {
    auto view = std::make_shared<UIView>(UIScreen::mainScreen()->bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // Set before layoutChildren, which returns at once while no view is loaded. The bar is added
    // last so that it lies over the selected tab's view.
    setView(view);
    if (auto selected = selectedViewController()) view->addSubview(selected->view());
    view->addSubview(tabBar());
    layoutChildren();
}

// Repeats the placement when the view's size changes.
void UITabBarController::viewWillLayoutSubviews() { layoutChildren(); }

void UITabBarController::layoutChildren() {
    if (!isViewLoaded()) return;
    const CGRect b = view()->bounds();
    // The bar hides under a screen pushed with hidesBottomBarWhenPushed.
    bool hideBar = false;
    if (auto nav = std::dynamic_pointer_cast<UINavigationController>(selectedViewController())) {
        const auto stack = nav->viewControllers();
        // Starts at 1 because the root was not pushed. One flagged controller anywhere above it
        // hides the bar, even when the top one has no flag.
        for (size_t i = 1; i < stack.size(); ++i) hideBar = hideBar || stack[i]->hidesBottomBarWhenPushed();
    }
    tabBar()->setHidden(hideBar);
    // In a view 568 points high the bar starts at y 519.
    tabBar()->setFrame({{0, b.size.height - 49}, {b.size.width, 49}});
    if (auto selected = selectedViewController(); selected && selected->isViewLoaded()) {
        // The tab's view fills the whole area, behind the bars too; the insets of 20 at the top
        // and 49 or 0 at the bottom tell the controller what they cover.
        selected->view()->setFrame(b);
        selected->applyBarInsets(20, hideBar ? 0 : 49);
    }
}

}  // namespace platform
