// The protection panel over a closed double-protected category, and the
// category password screens it leads to.

#include "auth/DoubleProtectedAuthenticationManager.h"
#include "common/SystemVersionManager.h"
#include "items/CategoryInteractionController.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIStoryboard.h"
#include "ui/auth/CategoryAuthenticationViewController.h"
#include "ui/auth/CategoryDoubleProtectionViewController.h"
#include "ui/auth/LoginController.h"
#include "ui/browse/MultipleItemViewController.h"
#include "ui/browse/StoryboardNames.h"

namespace kestrin {

namespace {
constexpr double kFadeDuration = 0.4;
// These numbers go straight to setMode on the password screen, so they must agree with the modes
// that screen understands.
constexpr int kModeEnter = 0;
constexpr int kModeSetup = 1;
constexpr int kModeChange = 2;
}  // namespace

// Brings the panel in line with the category: removed when there is no category or it is not
// double-protected, otherwise added if absent and updated. Each call outside editing starts with a
// new manager, so a password given to the previous one no longer counts and the category has to be
// unlocked again.
void MultipleItemViewController::updateDoubleProtectionCategoryState() {
    if (isEditing()) return;  // the selection copy keeps the manager it was given
    doubleProtectedManager_ = std::make_shared<DoubleProtectedAuthenticationManager>();
    // The manager is replaced even before the view exists, but the rest works on views and has to
    // wait for loading.
    if (!isViewLoaded()) return;
    const bool tablet = SystemVersionManager::isIpad();
    // Captures this directly, which is fine because the lambda is only called before the method
    // returns.
    auto setContentAlpha = [this](double alpha) {
        if (child_) child_->childViewController()->view()->setAlpha(alpha);
        spinner_->setAlpha(alpha);
        messageLabel_->setAlpha(alpha);
    };
    if (!catIc_ || !catIc_->isDoubleProtected()) {
        if (tablet) setContentAlpha(1.0);
        if (protectionScreen_) {
            // UIKit's order for removing a child: announce the move to no parent, take the view
            // out, then detach the controller. Only then is the member cleared and the bar set up
            // again.
            protectionScreen_->willMoveToParentViewController(nullptr);
            protectionScreen_->view()->removeFromSuperview();
            protectionScreen_->removeFromParentViewController();
            protectionScreen_ = nullptr;
            setNavigationBarButtonEditing(isEditing());
        }
        return;
    }
    if (!protectionScreen_) {
        // On the iPad the list, spinner and message are made transparent under the panel;
        // userDidAuthenticateSuccessfully fades them in again, and the branch above restores them
        // when protection is gone.
        if (tablet) setContentAlpha(0);
        auto board = platform::UIStoryboard::storyboardWithName(LoginController::kStoryboardName);
        auto screen = board ? std::dynamic_pointer_cast<CategoryDoubleProtectionViewController>(
                                  board->instantiateViewControllerWithIdentifier(
                                      CategoryDoubleProtectionViewController::kStoryboardIdentifier))
                            : nullptr;
        if (!screen) return;
        protectionScreen_ = screen;
        screen->setDelegate(std::static_pointer_cast<CategoryDoubleProtectionViewControllerDelegate>(self()));
        // Adding a child runs the other way round: attach the controller, insert its view, then
        // report that the move is complete. The frame is set first so that the panel covers the
        // whole container from the start.
        addChildViewController(screen);
        screen->view()->setFrame(view()->bounds());
        view()->addSubview(screen->view());
        screen->didMoveToParentViewController(self());
        setNavigationBarButtonEditing(isEditing());
    }
    // Runs for a new panel and for one already there, so repeated calls refresh the same panel
    // instead of stacking another.
    protectionScreen_->update();
    protectionScreen_->view()->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth |
                                                   platform::UIViewAutoresizingFlexibleHeight);
}

namespace {

// The category password screen in its navigation controller, as a form sheet
// coming up from the bottom; null when the screen is not registered.
std::shared_ptr<platform::UINavigationController> categoryPasswordScreen(
    int mode, const std::shared_ptr<CategoryInteractionController>& category,
    const std::shared_ptr<CategoryAuthenticationViewControllerDelegate>& delegate) {
    auto board = platform::UIStoryboard::storyboardWithName(LoginController::kStoryboardName);
    auto navigation = board ? std::dynamic_pointer_cast<platform::UINavigationController>(
                                  board->instantiateViewControllerWithIdentifier(
                                      CategoryAuthenticationViewController::kStoryboardIdentifier))
                            : nullptr;
    auto screen = navigation ? std::dynamic_pointer_cast<CategoryAuthenticationViewController>(
                                   navigation->topViewController())
                             : nullptr;
    // The identifier names a navigation controller with the password screen on top. If any step
    // gave null or another class, there is nothing to configure, and the callers then present
    // nothing.
    if (!screen) return nullptr;
    navigation->setModalPresentationStyle(platform::UIModalPresentationStyle::FormSheet);
    navigation->setModalTransitionStyle(platform::UIModalTransitionStyle::CoverVertical);
    // Delegate, mode and category are all set before the screen is returned, so a caller only has
    // to present it.
    screen->setDelegate(delegate);
    screen->setMode(mode);
    screen->setCatIC(category);
    return navigation;
}

}  // namespace

// The category is a parameter because the request can come from a single item as well as from the
// panel; enterCategoryPasscode passes the category of this list.
void MultipleItemViewController::enterCategoryPasscodeForCatIC(const CategoryIC& category) {
    auto navigation = categoryPasswordScreen(
        kModeEnter, category, std::static_pointer_cast<CategoryAuthenticationViewControllerDelegate>(self()));
    if (!navigation) return;
    navigation->topViewController()->setTitle(platform::NSLocalizedString("Master Code Protected"));
    // Above the full-screen viewer when one is open.
    presentViewControllerFromQuickLookIfNecessary(navigation);
}

void MultipleItemViewController::enterCategoryPasscode() { enterCategoryPasscodeForCatIC(catIc_); }

// Setting up and changing the password are presented directly from this container, unlike entering
// it, which may have to appear above the viewer.
void MultipleItemViewController::setupCategoryPasscode() {
    auto navigation = categoryPasswordScreen(
        kModeSetup, catIc_, std::static_pointer_cast<CategoryAuthenticationViewControllerDelegate>(self()));
    if (navigation) presentViewController(navigation, true);
}

void MultipleItemViewController::changeCategoryPasscode() {
    auto navigation = categoryPasswordScreen(
        kModeChange, catIc_, std::static_pointer_cast<CategoryAuthenticationViewControllerDelegate>(self()));
    if (navigation) presentViewController(navigation, true);
}

// Hands the password to the manager, reloads the list, fades the panel out and closes the password
// screen. The manager must have the password before refreshData, or the reload would still see the
// category as closed.
void MultipleItemViewController::userDidAuthenticateSuccessfully(CategoryAuthenticationViewController& screen,
                                                                 const std::string& password) {
    doubleProtectedManager_->authenticateWithPassword(password);
    refreshData();
    const bool tablet = SystemVersionManager::isIpad();
    std::weak_ptr<MultipleItemViewController> weak = self();
    // The animation blocks keep this particular panel, because the member may change while the
    // fade runs. It is null if the password was entered without a panel showing.
    auto panel = protectionScreen_;
    platform::UIView::animateWithDuration(
        kFadeDuration,
        [weak, panel, tablet] {
            auto me = weak.lock();
            if (!me) return;
            if (panel) panel->view()->setAlpha(0);
            if (tablet) {
                if (me->child_) me->child_->childViewController()->view()->setAlpha(1.0);
                me->spinner_->setAlpha(1.0);
                me->messageLabel_->setAlpha(1.0);
            }
        },
        [weak, panel](bool) {
            auto me = weak.lock();
            // Removes the panel only if it is still the current one. If
            // updateDoubleProtectionCategoryState took it away during the 0.4 seconds, the member
            // is null or holds a newer panel; neither equals the captured one, so nothing is
            // removed twice.
            if (!me || !panel || me->protectionScreen_ != panel) return;
            panel->willMoveToParentViewController(nullptr);
            panel->view()->removeFromSuperview();
            panel->removeFromParentViewController();
            me->protectionScreen_ = nullptr;
            me->setNavigationBarButtonEditing(me->isEditing());
        });
    // The screen sits in a navigation controller presented by this container or the viewer.
    auto presented = screen.navigationController();
    // Asking the presenter to dismiss works whether this container or the viewer put the screen
    // up. This does not wait for the fade, so both run together.
    if (presented && presented->presentingViewController()) {
        presented->presentingViewController()->dismissViewControllerAnimated(true);
    } else {
        screen.dismissViewControllerAnimated(true);
    }
}

// Closes what is open over a double-protected category, without animation so that its content goes
// at once. Other categories keep their open item.
void MultipleItemViewController::dismissOpenedItemIfNeeded() {
    if (!catIc_ || !catIc_->isDoubleProtected()) return;
    if (controllerPresentedOverThis()) dismissViewControllerAnimated(false);
    // Cleared even when nothing was presented, so that later password screens and alerts come from
    // this container and not from a closed viewer.
    customFullScreenPreviewController_ = nullptr;
}

// Climbs from this container through its parents to the first one that presents something. If the
// enclosing navigation controller presented the viewer, the container itself reports nothing and
// the search finds it one step up. At the root with nothing presented, the result is null.
std::shared_ptr<platform::UIViewController> MultipleItemViewController::controllerPresentedOverThis() {
    std::shared_ptr<platform::UIViewController> host = self();
    while (!host->presentedViewController() && host->parentViewController()) host = host->parentViewController();
    return host->presentedViewController();
}

}  // namespace kestrin
