/*
 * Keeps a stack of child controllers and shows the last one's view beneath a navigation bar and a
 * toolbar. Pushes and pops change stack_ first and then call showTop, which swaps the views, makes
 * the appearance and delegate calls and rebuilds the bar's items from the stack. Final frames and
 * insets come from layoutChildren, on the layout pass that showTop asks for. A root given to the
 * constructor waits in pendingRoot_ until a call needs the stack, so the methods that change the
 * stack start with installPendingRoot.
 */
#include "platform/uikit/UINavigationController.h"

#include <algorithm>

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIKitSingletons.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationControllerDelegate.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITabBar.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UIToolbar.h"
#include "platform/uikit/UIView.h"

namespace platform {

namespace {

constexpr double kStatusBarHeight = 20;

UINavigationController::RotationRules& installedRotationRules() {
    static UINavigationController::RotationRules rules;
    return rules;
}

}  // namespace

void UINavigationController::setRotationRules(RotationRules rules) {
    assertMainQueue();
    // The reset is registered once, however often rules are installed; otherwise each call would
    // add another one to the group.
    static bool resetRegistered = false;
    if (!resetRegistered) {
        resetRegistered = true;
        UIKitSingletons::group().add([] { installedRotationRules() = {}; });
    }
    installedRotationRules() = std::move(rules);
}

bool UINavigationController::shouldAutorotate() {
    // Calling an empty std::function throws, so the rule is tested first and the base class
    // answers when there is none.
    const auto& rule = installedRotationRules().shouldAutorotate;
    return rule ? rule(*this) : UIViewController::shouldAutorotate();
}

UIInterfaceOrientationMask UINavigationController::supportedInterfaceOrientations() {
    const auto& rule = installedRotationRules().supportedInterfaceOrientations;
    return rule ? rule(*this) : UIViewController::supportedInterfaceOrientations();
}

UINavigationController::UINavigationController() = default;

// The root is only stored here: parenting it needs shared_from_this(), which does not work until a
// shared_ptr owns this object.
UINavigationController::UINavigationController(std::shared_ptr<UIViewController> rootViewController)
    : pendingRoot_(std::move(rootViewController)) {}

void UINavigationController::installPendingRoot() {
    if (!pendingRoot_) return;
    // Emptied before the root is added, so a call that comes back here meanwhile finds nothing
    // pending and cannot install it twice.
    auto root = std::move(pendingRoot_);
    pendingRoot_.reset();
    addChildViewController(root);
    stack_.push_back(root);
    root->didMoveToParentViewController(std::static_pointer_cast<UIViewController>(shared_from_this()));
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::viewControllers() {
    installPendingRoot();
    return stack_;
}

std::shared_ptr<UIViewController> UINavigationController::topViewController() {
    installPendingRoot();
    return stack_.empty() ? nullptr : stack_.back();
}

std::shared_ptr<UIViewController> UINavigationController::visibleViewController() {
    auto top = topViewController();
    if (auto presented = presentedViewController()) return presented;
    return top;
}

std::shared_ptr<UINavigationBar> UINavigationController::navigationBar() {
    if (!navigationBar_) {
        navigationBar_ = std::make_shared<UINavigationBar>();
        // This controller owns the bar and the bar keeps the action, so a strong pointer here
        // would make a cycle that frees neither.
        std::weak_ptr<UINavigationController> weak =
            std::static_pointer_cast<UINavigationController>(shared_from_this());
        navigationBar_->setBackAction([weak] {
            if (auto self = weak.lock()) self->popViewControllerAnimated(true);
        });
    }
    return navigationBar_;
}

std::shared_ptr<UIToolbar> UINavigationController::toolbar() {
    if (!toolbar_) {
        toolbar_ = std::make_shared<UIToolbar>();
        toolbar_->setHidden(toolbarHidden_);
    }
    return toolbar_;
}

void UINavigationController::setNavigationBarHidden(bool hidden, bool) {
    navigationBarHidden_ = hidden;
    navigationBar()->setHidden(hidden);
    // Asking for view() would load it, so an unloaded controller only records the flag;
    // layoutChildren applies it later.
    if (isViewLoaded()) view()->setNeedsLayout();
}

void UINavigationController::setToolbarHidden(bool hidden, bool) {
    toolbarHidden_ = hidden;
    toolbar()->setHidden(hidden);
    if (isViewLoaded()) view()->setNeedsLayout();
}

void UINavigationController::loadView() {
    installPendingRoot();
    auto view = std::make_shared<UIView>(UIScreen::mainScreen()->bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // Set before the layout below, since layoutChildren does nothing until the view is loaded.
    setView(view);
    // Added before the bars, so that they lie above the screen.
    if (!stack_.empty()) view->addSubview(stack_.back()->view());
    view->addSubview(navigationBar());
    view->addSubview(toolbar());
    syncBar();
    layoutChildren();
}

void UINavigationController::viewWillLayoutSubviews() { layoutChildren(); }

void UINavigationController::layoutChildren() {
    if (!isViewLoaded()) return;
    const CGRect b = view()->bounds();
    // The bar is taller while its top item shows a prompt.
    const double barHeight = navigationBar()->barHeight();
    navigationBar()->setFrame({{0, kStatusBarHeight}, {b.size.width, barHeight}});
    navigationBar()->setHidden(navigationBarHidden_);
    toolbar()->setFrame({{0, b.size.height - 44}, {b.size.width, 44}});
    toolbar()->setHidden(toolbarHidden_);
    // A top screen that is not loaded is left alone, so that a layout pass never forces it to
    // load.
    if (stack_.empty() || !stack_.back()->isViewLoaded()) return;
    auto top = stack_.back();
    // Under translucent bars the screen extends below them and a scroll view
    // gets insets instead; an opaque bar pushes the screen down.
    CGRect frame = b;
    // The space covered at the top: 20 with the bar hidden, 20 + 44 = 64 with a plain bar, 20 + 74
    // = 94 with a prompt.
    double topInset = navigationBarHidden_ ? kStatusBarHeight : kStatusBarHeight + barHeight;
    // For example, in a view 480 high an opaque 44-point bar gives the screen y 64 and height 416.
    // The inset then becomes 0, or the same space would be counted twice.
    if (!navigationBarHidden_ && !navigationBar()->isTranslucent() && !top->extendedLayoutIncludesOpaqueBars()) {
        frame.origin.y += topInset;
        frame.size.height -= topInset;
        topInset = 0;
    }
    double bottomInset = toolbarHidden_ ? 0 : 44;
    // A visible tab bar adds to the toolbar's share: 44 + 49 = 93 with both showing.
    if (auto tabs = tabBarController(); tabs && !tabs->tabBar()->isHidden()) bottomInset += 49;
    top->view()->setFrame(frame);
    top->applyBarInsets(topInset, bottomInset);
}

void UINavigationController::syncBar() {
    // Items are listed in stack order, root first, so the bar's top item belongs to the top
    // controller and its back item to the one beneath. Callers must have updated stack_ already.
    std::vector<std::shared_ptr<UINavigationItem>> items;
    for (const auto& c : stack_) items.push_back(c->navigationItem());
    navigationBar()->setItems(items);
}

bool UINavigationController::isOnScreen() const {
    const auto state = appearState();
    // Appearing counts too, so a change made while this controller is still coming on screen also
    // sends appearance calls to its children.
    return isViewLoaded() && (state == AppearState::Appeared || state == AppearState::Appearing);
}

void UINavigationController::showTop(const std::shared_ptr<UIViewController>& from,
                                     const std::shared_ptr<UIViewController>& to, bool animated) {
    // Keeps this controller alive through the callbacks below. The delegate is held weakly and is
    // fetched anew for each call, as it may go away in between.
    auto self = std::static_pointer_cast<UINavigationController>(shared_from_this());
    if (auto d = delegate()) d->navigationControllerWillShowViewControllerAnimated(*self, to, animated);
    // With no view there is nothing to swap; loadView will add whichever controller is on top by
    // then. The delegate still hears both calls.
    if (!isViewLoaded()) {
        syncBar();
        if (auto d = delegate()) d->navigationControllerDidShowViewControllerAnimated(*self, to, animated);
        return;
    }
    // Read once, so that each begin call below gets its matching end call even if the state
    // changes during the callbacks.
    const bool onScreen = isOnScreen();
    if (to) to->view();  // the incoming screen loads before anyone hears of the transition
    if (onScreen && from && from != to) from->beginAppearanceTransition(false, animated);
    if (onScreen && to) to->beginAppearanceTransition(true, animated);
    if (from && from != to && from->isViewLoaded()) from->view()->removeFromSuperview();
    if (to) {
        auto v = to->view();
        // A provisional full-size frame; layoutChildren sets the real one. Inserting below the
        // navigation bar keeps the bar in front.
        v->setFrame(view()->bounds());
        view()->insertSubviewBelowSubview(v, navigationBar());
    }
    syncBar();
    view()->setNeedsLayout();
    if (onScreen && from && from != to) from->endAppearanceTransition();
    if (onScreen && to) to->endAppearanceTransition();
    if (auto d = delegate()) d->navigationControllerDidShowViewControllerAnimated(*self, to, animated);
}

void UINavigationController::pushViewController(const std::shared_ptr<UIViewController>& controller, bool animated) {
    assertMainQueue();
    installPendingRoot();
    if (!controller) return;
    // A controller has one view and one parent, so it cannot stand in two places. A refused push
    // is logged and leaves the stack unchanged.
    if (std::find(stack_.begin(), stack_.end(), controller) != stack_.end() || controller->parentViewController()) {
        DDLogError("Pushing a view controller that is already in a navigation stack or another container is not supported");
        return;
    }
    auto self = std::static_pointer_cast<UIViewController>(shared_from_this());
    // Taken before the push, while the old top is still last; null on an empty stack, and showTop
    // then skips the outgoing half.
    auto from = stack_.empty() ? nullptr : stack_.back();
    addChildViewController(controller);
    stack_.push_back(controller);
    // Stays set throughout showTop, so the appearance callbacks can tell a push from a mere
    // reappearance.
    controller->setMovingToParentViewController(true);
    showTop(from, controller, animated);
    controller->didMoveToParentViewController(self);
    controller->setMovingToParentViewController(false);
}

std::shared_ptr<UIViewController> UINavigationController::popViewControllerAnimated(bool animated) {
    assertMainQueue();
    installPendingRoot();
    // The root is never popped: with one controller or none the answer is null and nothing
    // changes.
    if (stack_.size() < 2) return nullptr;
    auto popped = stack_.back();
    auto to = stack_[stack_.size() - 2];
    popped->willMoveToParentViewController(nullptr);
    popped->setMovingFromParentViewController(true);
    // The stack shrinks before showTop, which rebuilds the bar from it. The popped controller
    // stays a child until showTop returns, so its disappearance calls run while it still has its
    // parent.
    stack_.pop_back();
    showTop(popped, to, animated);
    popped->removeFromParentViewController();
    popped->setMovingFromParentViewController(false);
    return popped;
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToViewController(
    const std::shared_ptr<UIViewController>& target, bool animated) {
    installPendingRoot();
    auto it = std::find(stack_.begin(), stack_.end(), target);
    // Nothing is popped when the target is absent or already on top.
    if (it == stack_.end() || it + 1 == stack_.end()) return {};
    // With A, B, C, D and target B, this copies C and D in stack order before they are erased.
    // Only D, the old top, goes through the disappearance calls, but both are told of the move and
    // lose their parent.
    std::vector<std::shared_ptr<UIViewController>> popped(it + 1, stack_.end());
    auto from = stack_.back();
    for (const auto& c : popped) {
        c->willMoveToParentViewController(nullptr);
        c->setMovingFromParentViewController(true);
    }
    stack_.erase(it + 1, stack_.end());
    showTop(from, target, animated);
    for (const auto& c : popped) {
        c->removeFromParentViewController();
        c->setMovingFromParentViewController(false);
    }
    return popped;
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToRootViewControllerAnimated(bool animated) {
    installPendingRoot();
    if (stack_.empty()) return {};
    return popToViewController(stack_.front(), animated);
}

void UINavigationController::setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers,
                                                bool animated) {
    installPendingRoot();
    auto self = std::static_pointer_cast<UIViewController>(shared_from_this());
    auto from = stack_.empty() ? nullptr : stack_.back();
    // Both lists are worked out before stack_ is overwritten. Going from A, B, C to A, C, D
    // removes B and adds D, while A and C keep their parent and get no parent calls.
    std::vector<std::shared_ptr<UIViewController>> removed;
    for (const auto& c : stack_) {
        if (std::find(controllers.begin(), controllers.end(), c) == controllers.end()) removed.push_back(c);
    }
    std::vector<std::shared_ptr<UIViewController>> added;
    for (const auto& c : controllers) {
        if (std::find(stack_.begin(), stack_.end(), c) == stack_.end()) added.push_back(c);
    }
    for (const auto& c : removed) c->willMoveToParentViewController(nullptr);
    for (const auto& c : added) addChildViewController(c);
    stack_ = std::move(controllers);
    auto to = stack_.empty() ? nullptr : stack_.back();
    // With the same top, say A, B, C becoming B, C, the shown view stays and no delegate or
    // appearance call is made. The bar is still rebuilt, since the back item may have changed.
    if (from != to) {
        showTop(from, to, animated);
    } else {
        syncBar();
    }
    for (const auto& c : removed) {
        // The loaded checks come first, so that neither view is loaded merely to be compared.
        if (c->isViewLoaded() && c->view()->superview().get() == (isViewLoaded() ? view().get() : nullptr)) {
            c->view()->removeFromSuperview();
        }
        c->removeFromParentViewController();
    }
    for (const auto& c : added) c->didMoveToParentViewController(self);
}

void UINavigationController::showViewController(const std::shared_ptr<UIViewController>& controller,
                                                const UISender&) {
    // Showing always means an animated push here, under the same refusals; the sender is not used.
    pushViewController(controller, true);
}

}  // namespace platform
