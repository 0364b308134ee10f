/*
 * Gives a screen controller its behaviour: it makes its view on first use, passes appearance calls
 * down to its children, and links parents, presenters and bar items together. Asking for the view
 * runs loadView, then the embed segues, then viewDidLoad, and an appearance transition asks for it
 * first, so loading comes before the will-call. Containers and presenters drive the rest through
 * paired calls: begin with end, willMove with didMove, setPresentationLinks with
 * clearPresentedViewController. Many methods hand out shared_from_this, so a controller has to be
 * owned by a std::shared_ptr before they are called.
 */
#include "platform/uikit/UIViewController.h"

#include <algorithm>

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/ModalPresentation.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UILayoutSupport.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UINib.h"
#include "platform/uikit/UIPopoverPresentationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UISplitViewController.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITabBar.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UITabBarItem.h"
#include "platform/uikit/UIToolbar.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewControllerPreviewing.h"
#include "platform/uikit/UIWindow.h"

namespace platform {

namespace {

// A layout guide along one edge of the controller's view; `length` is asked
// each time and only while the controller lives (0 after).
std::shared_ptr<UILayoutSupport> makeLayoutGuide(const std::shared_ptr<UIViewController>& controller,
                                                 UILayoutSupport::Edge edge,
                                                 std::function<double(UIViewController&)> length) {
    // The controller stores the guide, and the guide stores these lambdas, so a strong capture
    // would form a cycle and keep the controller alive for good.
    std::weak_ptr<UIViewController> weak = controller;
    return std::make_shared<UILayoutSupport>(
        edge,
        [weak]() -> std::shared_ptr<UIView> {
            auto self = weak.lock();
            // Goes through view(), so asking a guide for its view loads the view when it is not
            // there yet.
            return self ? self->view() : nullptr;
        },
        [weak, length = std::move(length)]() -> double {
            auto self = weak.lock();
            return self ? length(*self) : 0;
        });
}

}  // namespace

UIViewController::UIViewController() = default;

UIViewController::~UIViewController() {
    // The view can outlive its controller when a superview or other code still holds it, so its
    // back link is cleared here.
    if (view_) view_->viewController_.reset();
}

std::shared_ptr<UIView> UIViewController::view() {
    loadViewIfNeeded();
    return view_;
}

void UIViewController::loadViewIfNeeded() {
    // The flag stops recursion: a loadView that calls view() before setView gets null back instead
    // of entering loadView again. Once setView has stored a view, the first test is enough. A view
    // set from outside before first use also ends here, so loadView, the embed segues and
    // viewDidLoad do not run for it.
    if (view_ || loadingView_) return;
    loadingView_ = true;
    loadView();
    // The qualified call skips virtual dispatch and reaches the base version, since calling the
    // override again would give the same empty result.
    if (!view_) {
        // A loadView that made nothing still leaves the controller with a view.
        UIViewController::loadView();
    }
    // Runs after the view exists, so embedding can use it, and before viewDidLoad, so an override
    // there comes after the embed segues.
    performEmbedSegues();
    loadingView_ = false;
    viewDidLoad();
}

void UIViewController::loadView() {
    if (!nibName_.empty()) {
        // The first object of the nib that is not null becomes the view and the others are
        // ignored. A nib that is not found, or that yields no object, is logged and the plain view
        // below is used.
        if (auto nib = UINib::nibWithNibName(nibName_)) {
            for (const auto& object : nib->instantiateWithOwner(shared_from_this())) {
                if (object) {
                    setView(object);
                    return;
                }
            }
        }
        DDLogError("Could not load the nib \"{}\" of a view controller", nibName_);
    }
    auto view = std::make_shared<UIView>(UIScreen::mainScreen()->bounds());
    view->setBackgroundColor(UIColor::whiteColor());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setView(view);
}

void UIViewController::setView(std::shared_ptr<UIView> view) {
    assertMainQueue();
    if (view_ == view) return;
    // Both ends of the link change together: the old view forgets this controller before the new
    // one is pointed at it. Null is accepted and leaves the controller without a view, so the next
    // view() call loads one again and viewDidLoad runs once more.
    if (view_) view_->viewController_.reset();
    view_ = std::move(view);
    if (view_) view_->viewController_ = std::static_pointer_cast<UIViewController>(shared_from_this());
}

// MARK: appearance

void UIViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    assertMainQueue();
    // Only a repeat in the same direction is refused; turning round midway is allowed. For example
    // begin(true), begin(false), end gives viewWillAppear, viewWillDisappear, viewDidDisappear,
    // and viewDidAppear is never called.
    if (isAppearing) {
        if (appearState_ == AppearState::Appearing || appearState_ == AppearState::Appeared) return;
    } else if (appearState_ == AppearState::Disappearing || appearState_ == AppearState::Disappeared) {
        return;
    }
    // The callbacks below run subclass code that may drop the last outside reference to this
    // controller; this one keeps it alive until the method returns.
    auto keep = shared_from_this();
    loadViewIfNeeded();
    // The flag is kept for endAppearanceTransition, which takes no argument and passes it to the
    // did-call. The state is set before the callback, so a nested begin in the same direction
    // finds it and returns.
    appearAnimated_ = animated;
    appearState_ = isAppearing ? AppearState::Appearing : AppearState::Disappearing;
    if (isAppearing) {
        viewWillAppear(animated);
    } else {
        viewWillDisappear(animated);
    }
    // Works on a copy, because a callback may add or remove children and that would invalidate the
    // iteration.
    const auto children = children_;
    for (const auto& child : children) {
        // Reads view_ instead of calling view(), so a child that was never shown is not loaded
        // just for this. A child whose view lies outside this view's hierarchy is not on screen
        // through this controller and gets no call.
        if (child->view_ && view_ && child->view_->isDescendantOfView(view_.get())) {
            child->beginAppearanceTransition(isAppearing, animated);
        }
    }
}

void UIViewController::endAppearanceTransition() {
    auto keep = shared_from_this();
    // The direction is remembered in a local because the did-call may start another transition and
    // change appearState_ before the children are visited.
    bool appeared;
    if (appearState_ == AppearState::Appearing) {
        appearState_ = AppearState::Appeared;
        appeared = true;
        viewDidAppear(appearAnimated_);
    } else if (appearState_ == AppearState::Disappearing) {
        appearState_ = AppearState::Disappeared;
        appeared = false;
        viewDidDisappear(appearAnimated_);
    } else {
        return;
    }
    const auto children = children_;
    for (const auto& child : children) {
        // Only children still waiting for their did-call in this direction are finished. The view
        // hierarchy is not tested again, so a child whose view was taken out since the begin still
        // gets its matching call.
        const bool waiting = appeared ? child->appearState_ == AppearState::Appearing
                                      : child->appearState_ == AppearState::Disappearing;
        if (waiting) child->endAppearanceTransition();
    }
}

void UIViewController::runAppearanceBatch(const std::vector<std::shared_ptr<UIViewController>>& controllers,
                                          bool appearing) {
    std::vector<std::shared_ptr<UIViewController>> begun;
    for (const auto& c : controllers) {
        // Only controllers at rest in the opposite state are begun; one in mid-transition is left
        // to whoever started it. If a parent and its child are both listed, parent first, the
        // parent's begin already moves the child to Appearing, so the child is skipped here and
        // the parent's end finishes it. The pointers in the list must not be null.
        const bool needed = appearing ? c->appearState_ == AppearState::Disappeared
                                      : c->appearState_ == AppearState::Appeared;
        if (!needed) continue;
        c->beginAppearanceTransition(appearing, false);
        begun.push_back(c);
    }
    // Ends run in a second pass, so the will-calls for the whole batch come before the first
    // did-call.
    for (const auto& c : begun) c->endAppearanceTransition();
}

// MARK: items

void UIViewController::setTitle(std::optional<std::string> title) {
    // Stored first, because navigationItem() may create the item from title_ on the next line. A
    // tab bar item that does not exist yet is not made here, as tabBarItem() takes title_ when it
    // makes one.
    title_ = std::move(title);
    navigationItem()->setTitle(title_);
    if (tabBarItem_) tabBarItem_->setTitle(title_);
}

std::shared_ptr<UINavigationItem> UIViewController::navigationItem() {
    if (!navigationItem_) navigationItem_ = std::make_shared<UINavigationItem>(title_);
    return navigationItem_;
}

std::shared_ptr<UITabBarItem> UIViewController::tabBarItem() {
    if (!tabBarItem_) tabBarItem_ = std::make_shared<UITabBarItem>(title_, nullptr, 0);
    return tabBarItem_;
}

void UIViewController::setTabBarItem(std::shared_ptr<UITabBarItem> item) {
    // Setting null is allowed: the next tabBarItem() call then makes a new item from the title.
    // The bar is asked to lay out again so that it can pick up the change.
    tabBarItem_ = std::move(item);
    if (auto tabs = tabBarController()) tabs->tabBar()->setNeedsLayout();
}

// MARK: containment

void UIViewController::addChildViewController(const std::shared_ptr<UIViewController>& child) {
    if (!child || child.get() == this) return;
    auto self = std::static_pointer_cast<UIViewController>(shared_from_this());
    // Adding a child to the parent it already has does nothing, so it cannot be listed twice. A
    // child of another parent is first taken out of it; the child then sees willMove(null),
    // didMove(null), willMove(self), and the caller adds didMove(self).
    if (child->parent_.lock() == self) return;
    if (child->parent_.lock()) {
        child->willMoveToParentViewController(nullptr);
        child->removeFromParentViewController();
    }
    child->willMoveToParentViewController(self);
    // The links are made after willMoveToParentViewController, so during that call the child does
    // not yet report this controller as its parent.
    children_.push_back(child);
    child->parent_ = self;
}

void UIViewController::removeFromParentViewController() {
    auto parent = parent_.lock();
    if (!parent) return;
    // Needed as more than a search key: the parent's list may hold the last strong reference, and
    // erasing it would otherwise destroy this controller in the middle of the method.
    auto self = std::static_pointer_cast<UIViewController>(shared_from_this());
    auto& list = parent->children_;
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
    // Cleared before the callback, so didMoveToParentViewController finds no parent. The matching
    // willMoveToParentViewController(null) is left to the caller, and so is taking the view out of
    // its superview.
    parent_.reset();
    didMoveToParentViewController(nullptr);
}

std::shared_ptr<UINavigationController> UIViewController::navigationController() const {
    // The walk starts at the parent, so a navigation controller asked for its own gets an
    // enclosing one or null, never itself. The two lookups below work the same way.
    for (auto p = parent_.lock(); p; p = p->parent_.lock()) {
        if (auto nav = std::dynamic_pointer_cast<UINavigationController>(p)) return nav;
    }
    return nullptr;
}

std::shared_ptr<UITabBarController> UIViewController::tabBarController() const {
    for (auto p = parent_.lock(); p; p = p->parent_.lock()) {
        if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(p)) return tabs;
    }
    return nullptr;
}

std::shared_ptr<UISplitViewController> UIViewController::splitViewController() const {
    for (auto p = parent_.lock(); p; p = p->parent_.lock()) {
        if (auto split = std::dynamic_pointer_cast<UISplitViewController>(p)) return split;
    }
    return nullptr;
}

// MARK: presentation

void UIViewController::presentViewController(const std::shared_ptr<UIViewController>& controller, bool animated,
                                             std::function<void()> completion) {
    assertMainQueue();
    ModalPresentation::present(std::static_pointer_cast<UIViewController>(shared_from_this()), controller, animated,
                               std::move(completion));
}

void UIViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    assertMainQueue();
    ModalPresentation::dismiss(std::static_pointer_cast<UIViewController>(shared_from_this()), animated,
                               std::move(completion));
}

std::shared_ptr<UIViewController> UIViewController::presentingViewController() const {
    // Starts at this controller and climbs, because the link is set only on the controller that
    // was presented. If A presents a navigation controller, its root screen has no link of its own
    // and finds A one step up.
    for (const UIViewController* c = this; c; c = c->parent_.lock().get()) {
        if (auto p = c->presenting_.lock()) return p;
    }
    return nullptr;
}

std::shared_ptr<UIPopoverPresentationController> UIViewController::popoverPresentationController() {
    // The style must be set to Popover before this is asked. The object is kept once made, so
    // switching the style away and back returns the same one.
    if (modalPresentationStyle_ != UIModalPresentationStyle::Popover) return nullptr;
    if (!popover_) {
        popover_ = std::make_shared<UIPopoverPresentationController>(
            std::static_pointer_cast<UIViewController>(shared_from_this()), nullptr);
        popover_->setPresentationStyle(UIModalPresentationStyle::Popover);
    }
    return popover_;
}

void UIViewController::setPresentationLinks(const std::shared_ptr<UIViewController>& presented) {
    // The presenter owns the presented controller while the way back is weak, so the pair forms no
    // cycle. Passing null changes only this side; clearPresentedViewController also resets the
    // back link.
    presented_ = presented;
    if (presented) presented->presenting_ = std::static_pointer_cast<UIViewController>(shared_from_this());
}

void UIViewController::clearPresentedViewController() {
    // The back link goes first, while presented_ still keeps the other controller alive; the reset
    // after it may destroy that controller.
    if (presented_) presented_->presenting_.reset();
    presented_.reset();
}

void UIViewController::showViewController(const std::shared_ptr<UIViewController>& controller, const UISender&) {
    if (auto nav = navigationController()) {
        nav->pushViewController(controller, true);
        return;
    }
    presentViewController(controller, true);
}

void UIViewController::showDetailViewController(const std::shared_ptr<UIViewController>& controller,
                                                const UISender& sender) {
    // Falls through in steps: a split view controller above takes the detail, else a navigation
    // controller pushes it, else it is presented.
    if (auto split = splitViewController()) {
        split->showDetailViewController(controller, sender);
        return;
    }
    showViewController(controller, sender);
}

// MARK: storyboard

void UIViewController::setStoryboard(std::shared_ptr<UIStoryboard> storyboard, std::string sceneIdentifier) {
    storyboard_ = std::move(storyboard);
    sceneIdentifier_ = std::move(sceneIdentifier);
}

bool UIViewController::performSegueWithIdentifier(const std::string& identifier, const UISender& sender) {
    return UIStoryboard::performSegue(std::static_pointer_cast<UIViewController>(shared_from_this()), identifier,
                                      sender);
}

void UIViewController::performEmbedSegues() {
    UIStoryboard::performEmbedSegues(std::static_pointer_cast<UIViewController>(shared_from_this()));
}

// MARK: editing

void UIViewController::setEditing(bool editing, bool) {
    editing_ = editing;
    // An item that was never asked for is not made here; editButtonItem() reads editing_ for its
    // title when it makes one.
    if (editButtonItem_) {
        editButtonItem_->setTitle(editing ? "Done" : "Edit");
        editButtonItem_->setStyle(editing ? UIBarButtonItemStyle::Done : UIBarButtonItemStyle::Plain);
    }
}

std::shared_ptr<UIBarButtonItem> UIViewController::editButtonItem() {
    if (!editButtonItem_) {
        editButtonItem_ = std::make_shared<UIBarButtonItem>(editing_ ? "Done" : "Edit", UIBarButtonItemStyle::Plain);
        // The controller owns the item and the item owns the action, so the action holds the
        // controller weakly. A press calls the virtual setEditing, so a subclass override sees it
        // too.
        std::weak_ptr<UIViewController> weak = std::static_pointer_cast<UIViewController>(shared_from_this());
        editButtonItem_->setTargetAction(weak, "editButtonPressed:", [weak](UIBarButtonItem&) {
            if (auto self = weak.lock()) self->setEditing(!self->editing_, true);
        });
    }
    return editButtonItem_;
}

// MARK: layout

std::shared_ptr<UILayoutSupport> UIViewController::topLayoutGuide() {
    // The guide is made once but its length is worked out on each request, so it follows a bar
    // that is shown, hidden or resized. With a visible navigation bar 44 high it is 20 + 44 = 64;
    // with the bar hidden, or no navigation controller, it is 20.
    if (!topLayoutGuide_) {
        topLayoutGuide_ = makeLayoutGuide(std::static_pointer_cast<UIViewController>(shared_from_this()),
                                          UILayoutSupport::Edge::Top, [](UIViewController& self) {
                                              double length = 20;  // the status bar
                                              if (auto nav = self.navigationController();
                                                  nav && !nav->isNavigationBarHidden()) {
                                                  length += nav->navigationBar()->bounds().size.height;
                                              }
                                              return length;
                                          });
    }
    return topLayoutGuide_;
}

std::shared_ptr<UILayoutSupport> UIViewController::bottomLayoutGuide() {
    if (!bottomLayoutGuide_) {
        bottomLayoutGuide_ = makeLayoutGuide(std::static_pointer_cast<UIViewController>(shared_from_this()),
                                             UILayoutSupport::Edge::Bottom, [](UIViewController& self) {
                                                 // Both bars add up when both are visible: a toolbar
                                                 // 44 high and a tab bar 49 high give 93. With
                                                 // neither the length is 0.
                                                 double length = 0;
                                                 if (auto nav = self.navigationController();
                                                     nav && !nav->isToolbarHidden()) {
                                                     length += nav->toolbar()->bounds().size.height;
                                                 }
                                                 if (auto tabs = self.tabBarController();
                                                     tabs && !tabs->tabBar()->isHidden()) {
                                                     length += tabs->tabBar()->bounds().size.height;
                                                 }
                                                 return length;
                                             });
    }
    return bottomLayoutGuide_;
}

UIInterfaceOrientationMask UIViewController::supportedInterfaceOrientations() {
    return UI_USER_INTERFACE_IDIOM() == UIUserInterfaceIdiom::Pad ? UIInterfaceOrientationMaskAll
                                                                  : UIInterfaceOrientationMaskAllButUpsideDown;
}

// MARK: traits

UITraitCollection UIViewController::traitCollection() const {
    UITraitCollection traits = UITraitCollection::currentDeviceTraits();
    // Overrides set by ancestors apply from the outermost in.
    std::vector<std::pair<const UIViewController*, const UIViewController*>> chain;
    // Collects (parent, child) pairs from this controller outwards. For a screen in a navigation
    // controller in a split view controller that is (nav, screen), (split, nav). Read backwards
    // below, the split's override for nav is applied first and nav's override for the screen is
    // laid over it.
    for (const UIViewController* c = this; c; c = c->parent_.lock().get()) {
        if (auto p = c->parent_.lock()) chain.emplace_back(p.get(), c);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        for (const auto& [child, override] : it->first->overrideTraits_) {
            if (child.lock().get() == it->second) traits = traits.overriddenBy(override);
        }
    }
    return traits;
}

void UIViewController::setOverrideTraitCollection(const std::optional<UITraitCollection>& traits,
                                                  const std::shared_ptr<UIViewController>& child) {
    if (!child) return;
    // Taken before the list changes, both to see whether the child's effective traits really
    // differ and to hand it the old ones.
    const UITraitCollection before = child->traitCollection();
    // Removes the child's earlier entry, so there is at most one per child, and sweeps out entries
    // whose controller is gone. With no traits given, this alone clears the override.
    overrideTraits_.erase(std::remove_if(overrideTraits_.begin(), overrideTraits_.end(),
                                         [&](const auto& e) { return e.first.lock() == child || e.first.expired(); }),
                          overrideTraits_.end());
    if (traits) overrideTraits_.emplace_back(child, *traits);
    // An override for a controller that is not yet a child is stored without a call, since
    // traitCollection() consults only the parents above it.
    if (child->traitCollection() != before) child->traitCollectionDidChange(before);
}

std::optional<UITraitCollection> UIViewController::overrideTraitCollectionForChildViewController(
    const std::shared_ptr<UIViewController>& child) const {
    for (const auto& [weak, traits] : overrideTraits_) {
        if (weak.lock() == child) return traits;
    }
    return std::nullopt;
}

std::shared_ptr<UIViewControllerPreviewing> UIViewController::registerForPreviewingWithDelegate(
    const std::shared_ptr<UIViewControllerPreviewingDelegate>& delegate, const std::shared_ptr<UIView>& sourceView) {
    auto context = std::make_shared<UIViewControllerPreviewing>(delegate, sourceView);
    // The whole source view is the starting rectangle; the caller may narrow it on the returned
    // context.
    if (sourceView) context->sourceRect = sourceView->bounds();
    previewing_.push_back(context);
    return context;
}

void UIViewController::unregisterForPreviewingWithContext(const std::shared_ptr<UIViewControllerPreviewing>& context) {
    // Matches by pointer identity; a context that is not registered here changes nothing.
    previewing_.erase(std::remove(previewing_.begin(), previewing_.end(), context), previewing_.end());
}

void UIViewController::applyBarInsets(double top, double bottom) {
    if (!automaticallyAdjustsScrollViewInsets_) return;
    // Uses view_ directly, so a view that is not loaded stays that way. Only a scroll view that is
    // itself the controller's view is adjusted, not one nested inside it.
    auto scroll = std::dynamic_pointer_cast<UIScrollView>(view_);
    if (!scroll) return;
    // When the view does not extend under the bar at an edge, nothing covers it there, so that
    // edge needs no inset.
    if (!(edgesForExtendedLayout_ & UIRectEdgeTop)) top = 0;
    if (!(edgesForExtendedLayout_ & UIRectEdgeBottom)) bottom = 0;
    UIEdgeInsets insets = scroll->contentInset();
    if (insets.top == top && insets.bottom == bottom) return;
    // Kept for the resting test below, because insets.top is overwritten next. If the top goes
    // from 0 to 64, content resting at y 0 moves to -64 and so starts below the bar, while content
    // scrolled to y 100 is not moved here. The left and right insets keep their values.
    const double oldTop = insets.top;
    insets.top = top;
    insets.bottom = bottom;
    scroll->setContentInset(insets);
    // A scroll view resting at its old top rests at the new one.
    if (scroll->contentOffset().y == -oldTop) scroll->setContentOffset({scroll->contentOffset().x, -top});
}

std::shared_ptr<UIResponder> UIViewController::nextResponder() const {
    // Reads view_ so that walking the responder chain does not load a view. A controller with no
    // superview, parent or presenter answers null, which ends the chain.
    if (view_) {
        if (auto super = view_->superview()) return super;
    }
    if (auto p = parent_.lock()) return p;
    return presenting_.lock();
}

}  // namespace platform
