#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/UIGeometry.h"
#include "platform/uikit/UIInterfaceOrientation.h"
#include "platform/uikit/UIModalPresentationStyle.h"
#include "platform/uikit/UIResponder.h"
#include "platform/uikit/UITraitCollection.h"

namespace platform {

class UIView;
class UINavigationItem;
class UITabBarItem;
class UIBarButtonItem;
class UINavigationController;
class UITabBarController;
class UISplitViewController;
class UIStoryboard;
class UIStoryboardSegue;
class UIPopoverPresentationController;
class UIPresentationController;
class UIViewControllerTransitioningDelegate;
class UIViewControllerTransitionCoordinator;
class UILayoutSupport;
class UIPreviewAction;
class UIViewControllerPreviewing;
class UIViewControllerPreviewingDelegate;

using UIRectEdge = unsigned;
inline constexpr UIRectEdge UIRectEdgeNone = 0;
inline constexpr UIRectEdge UIRectEdgeTop = 1 << 0;
inline constexpr UIRectEdge UIRectEdgeLeft = 1 << 1;
inline constexpr UIRectEdge UIRectEdgeBottom = 1 << 2;
inline constexpr UIRectEdge UIRectEdgeRight = 1 << 3;
inline constexpr UIRectEdge UIRectEdgeAll = 15;

// Whatever started a segue or an action: a view, a bar item, an index path or
// nothing. Objects are passed as std::shared_ptr of their own class.
using UISender = std::any;

// A screen: its view (loaded on first use), the appearance lifecycle, child
// containment, presentation of other controllers, segues of its storyboard and
// its navigation and tab bar items. Parents and presenters hold their children
// and presented controllers strongly; the way back is weak. Main thread only.
class UIViewController : public UIResponder {
public:
    enum class AppearState { Disappeared, Appearing, Appeared, Disappearing };

    UIViewController();
    ~UIViewController() override;
    UIViewController(const UIViewController&) = delete;
    UIViewController& operator=(const UIViewController&) = delete;

    // The view, made by loadView and followed by viewDidLoad on first use.
    std::shared_ptr<UIView> view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<UIView> view);
    // Makes the view: the nib named nibName() when one is registered, else a
    // plain view the size of the screen with a white background.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool) {}
    virtual void viewDidAppear(bool) {}
    virtual void viewWillDisappear(bool) {}
    virtual void viewDidDisappear(bool) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void didReceiveMemoryWarning() {}
    virtual void viewWillTransitionToSize(CGSize, const std::shared_ptr<UIViewControllerTransitionCoordinator>&) {}
    virtual void traitCollectionDidChange(const UITraitCollection&) {}

    // Appearance calls for containers that manage their children by hand; a
    // second begin in the same direction does nothing.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();
    AppearState appearState() const { return appearState_; }
    // Tells the controllers of views that entered or left a visible window
    // that they appear or disappear (all will-calls, then all did-calls).
    static void runAppearanceBatch(const std::vector<std::shared_ptr<UIViewController>>& controllers,
                                   bool appearing);

    const std::optional<std::string>& title() const { return title_; }
    // Also the title of the navigation item (and of the tab bar item when it exists).
    virtual void setTitle(std::optional<std::string> title);
    std::shared_ptr<UINavigationItem> navigationItem();
    std::shared_ptr<UITabBarItem> tabBarItem();
    void setTabBarItem(std::shared_ptr<UITabBarItem> item);
    const std::string& nibName() const { return nibName_; }
    void setNibName(std::string name) { nibName_ = std::move(name); }
    const std::string& restorationIdentifier() const { return restorationIdentifier_; }
    void setRestorationIdentifier(std::string id) { restorationIdentifier_ = std::move(id); }

    // Containment.
    std::shared_ptr<UIViewController> parentViewController() const { return parent_.lock(); }
    const std::vector<std::shared_ptr<UIViewController>>& childViewControllers() const { return children_; }
    // Adds a child (calling its willMoveToParentViewController); the caller puts
    // its view in place and calls didMoveToParentViewController.
    virtual void addChildViewController(const std::shared_ptr<UIViewController>& child);
    // Removes this controller from its parent (calling didMoveToParentViewController(null)).
    virtual void removeFromParentViewController();
    virtual void willMoveToParentViewController(const std::shared_ptr<UIViewController>&) {}
    virtual void didMoveToParentViewController(const std::shared_ptr<UIViewController>&) {}
    // The nearest containers above this controller.
    std::shared_ptr<UINavigationController> navigationController() const;
    std::shared_ptr<UITabBarController> tabBarController() const;
    std::shared_ptr<UISplitViewController> splitViewController() const;
    bool isMovingToParentViewController() const { return movingToParent_; }
    bool isMovingFromParentViewController() const { return movingFromParent_; }
    void setMovingToParentViewController(bool on) { movingToParent_ = on; }
    void setMovingFromParentViewController(bool on) { movingFromParent_ = on; }

    // Presentation. A full-screen kind is presented by the outermost container
    // of the receiver; what covers the presenter makes it disappear.
    virtual void presentViewController(const std::shared_ptr<UIViewController>& controller, bool animated,
                                       std::function<void()> completion = {});
    // Dismisses what the receiver presents, or, when it presents nothing, the
    // receiver (or the presented container that holds it).
    virtual void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    std::shared_ptr<UIViewController> presentedViewController() const { return presented_; }
    // The controller that presented this one or one of its containers.
    std::shared_ptr<UIViewController> presentingViewController() const;
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }
    UIModalPresentationStyle modalPresentationStyle() const { return modalPresentationStyle_; }
    void setModalPresentationStyle(UIModalPresentationStyle style) { modalPresentationStyle_ = style; }
    // The style a popover presentation of this screen takes on a phone when
    // no delegate keeps it a popover: full screen, or over the full screen
    // for a sheet drawn over what it was opened from.
    virtual UIModalPresentationStyle adaptivePopoverStyleOnPhone() const { return UIModalPresentationStyle::FullScreen; }
    UIModalTransitionStyle modalTransitionStyle() const { return modalTransitionStyle_; }
    void setModalTransitionStyle(UIModalTransitionStyle style) { modalTransitionStyle_ = style; }
    std::shared_ptr<UIViewControllerTransitioningDelegate> transitioningDelegate() const {
        return transitioningDelegate_.lock();
    }
    void setTransitioningDelegate(const std::shared_ptr<UIViewControllerTransitioningDelegate>& d) {
        transitioningDelegate_ = d;
    }
    // The popover controller of a popover presentation (made on first use).
    std::shared_ptr<UIPopoverPresentationController> popoverPresentationController();
    std::shared_ptr<UIPresentationController> presentationController() const { return presentationController_; }
    bool definesPresentationContext() const { return definesPresentationContext_; }
    void setDefinesPresentationContext(bool on) { definesPresentationContext_ = on; }
    CGSize preferredContentSize() const { return preferredContentSize_; }
    void setPreferredContentSize(CGSize size) { preferredContentSize_ = size; }
    // Shows a controller in the way of the nearest container (push in a
    // navigation controller, else present).
    virtual void showViewController(const std::shared_ptr<UIViewController>& controller, const UISender& sender);
    virtual void showDetailViewController(const std::shared_ptr<UIViewController>& controller,
                                          const UISender& sender);

    // Segues of the storyboard the controller came from.
    std::shared_ptr<UIStoryboard> storyboard() const { return storyboard_; }
    const std::string& storyboardIdentifier() const { return sceneIdentifier_; }
    // Performs the segue: prepareForSegue, then the segue's kind. Answers false
    // (and logs) when the storyboard has no such segue from this scene.
    bool performSegueWithIdentifier(const std::string& identifier, const UISender& sender);
    virtual void prepareForSegue(UIStoryboardSegue&, const UISender&) {}
    virtual bool shouldPerformSegueWithIdentifier(const std::string&, const UISender&) { return true; }

    // Editing.
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated);
    // An Edit/Done item that toggles editing (made on first use).
    std::shared_ptr<UIBarButtonItem> editButtonItem();

    // Layout and bars.
    UIRectEdge edgesForExtendedLayout() const { return edgesForExtendedLayout_; }
    void setEdgesForExtendedLayout(UIRectEdge edges) { edgesForExtendedLayout_ = edges; }
    bool extendedLayoutIncludesOpaqueBars() const { return extendedLayoutIncludesOpaqueBars_; }
    void setExtendedLayoutIncludesOpaqueBars(bool on) { extendedLayoutIncludesOpaqueBars_ = on; }
    bool automaticallyAdjustsScrollViewInsets() const { return automaticallyAdjustsScrollViewInsets_; }
    void setAutomaticallyAdjustsScrollViewInsets(bool on) { automaticallyAdjustsScrollViewInsets_ = on; }
    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool on) { hidesBottomBarWhenPushed_ = on; }
    // The guides under the top bars and above the bottom bars.
    std::shared_ptr<UILayoutSupport> topLayoutGuide();
    std::shared_ptr<UILayoutSupport> bottomLayoutGuide();

    // Rotation and status bar.
    virtual bool shouldAutorotate() { return true; }
    virtual UIInterfaceOrientationMask supportedInterfaceOrientations();
    virtual UIInterfaceOrientation preferredInterfaceOrientationForPresentation() {
        return UIInterfaceOrientation::Portrait;
    }
    virtual UIStatusBarStyle preferredStatusBarStyle() { return UIStatusBarStyle::Default; }
    virtual bool prefersStatusBarHidden() { return false; }
    void setNeedsStatusBarAppearanceUpdate() {}

    // Traits: the device's, with what a parent set for this child on top.
    UITraitCollection traitCollection() const;
    void setOverrideTraitCollection(const std::optional<UITraitCollection>& traits,
                                    const std::shared_ptr<UIViewController>& child);
    std::optional<UITraitCollection> overrideTraitCollectionForChildViewController(
        const std::shared_ptr<UIViewController>& child) const;

    // Peek and pop: registers a source view; the registration lives with the controller.
    std::shared_ptr<UIViewControllerPreviewing> registerForPreviewingWithDelegate(
        const std::shared_ptr<UIViewControllerPreviewingDelegate>& delegate, const std::shared_ptr<UIView>& sourceView);
    void unregisterForPreviewingWithContext(const std::shared_ptr<UIViewControllerPreviewing>& context);
    // The quick actions under a peek of this controller.
    virtual std::vector<std::shared_ptr<UIPreviewAction>> previewActionItems() { return {}; }

    // The next responder: the view's superview, else the parent or presenter.
    std::shared_ptr<UIResponder> nextResponder() const override;

    // For containers: a controller whose view is a scroll view gets content
    // insets for the bars over it (when it adjusts them automatically).
    void applyBarInsets(double top, double bottom);

    // For the presentation machinery and the storyboard.
    void setStoryboard(std::shared_ptr<UIStoryboard> storyboard, std::string sceneIdentifier);
    void setPresentationLinks(const std::shared_ptr<UIViewController>& presented);
    void clearPresentedViewController();
    void setBeingPresented(bool on) { beingPresented_ = on; }
    void setBeingDismissed(bool on) { beingDismissed_ = on; }
    void setPresentationController(std::shared_ptr<UIPresentationController> controller) {
        presentationController_ = std::move(controller);
    }
    std::weak_ptr<UIViewController> presentingLink() const { return presenting_; }
    // True while a presentation or dismissal of this presenter is under way.
    bool isTransitioning() const { return transitioning_; }
    void setTransitioning(bool on) { transitioning_ = on; }

protected:
    // Embeds the segues of kind Embed of this scene (during view loading).
    void performEmbedSegues();

private:
    void loadViewIfNeeded();

    std::shared_ptr<UIView> view_;
    bool loadingView_ = false;
    std::optional<std::string> title_;
    std::shared_ptr<UINavigationItem> navigationItem_;
    std::shared_ptr<UITabBarItem> tabBarItem_;
    std::string nibName_;
    std::string restorationIdentifier_;

    std::weak_ptr<UIViewController> parent_;
    std::vector<std::shared_ptr<UIViewController>> children_;
    bool movingToParent_ = false;
    bool movingFromParent_ = false;

    std::shared_ptr<UIViewController> presented_;
    std::weak_ptr<UIViewController> presenting_;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    bool transitioning_ = false;
    UIModalPresentationStyle modalPresentationStyle_ = UIModalPresentationStyle::FullScreen;
    UIModalTransitionStyle modalTransitionStyle_ = UIModalTransitionStyle::CoverVertical;
    std::weak_ptr<UIViewControllerTransitioningDelegate> transitioningDelegate_;
    std::shared_ptr<UIPopoverPresentationController> popover_;
    std::shared_ptr<UIPresentationController> presentationController_;
    bool definesPresentationContext_ = false;
    CGSize preferredContentSize_;

    std::shared_ptr<UIStoryboard> storyboard_;
    std::string sceneIdentifier_;

    bool editing_ = false;
    std::shared_ptr<UIBarButtonItem> editButtonItem_;

    UIRectEdge edgesForExtendedLayout_ = UIRectEdgeAll;
    bool extendedLayoutIncludesOpaqueBars_ = false;
    bool automaticallyAdjustsScrollViewInsets_ = true;
    bool hidesBottomBarWhenPushed_ = false;
    std::shared_ptr<UILayoutSupport> topLayoutGuide_;
    std::shared_ptr<UILayoutSupport> bottomLayoutGuide_;

    std::vector<std::pair<std::weak_ptr<UIViewController>, UITraitCollection>> overrideTraits_;

    std::vector<std::shared_ptr<UIViewControllerPreviewing>> previewing_;

    AppearState appearState_ = AppearState::Disappeared;
    bool appearAnimated_ = false;
};

}  // namespace platform
