/*
 * Takes the user from unlocking to a completed extension request. viewDidLoad stacks the views,
 * then either shows a message or embeds an unlock controller with this screen as its delegate.
 * From there callbacks drive it: userDidAuthenticateWithPassword fills the list,
 * loginControllerDidOpen uncovers it, and sendLoginInfoWithLogin or the cancel button completes
 * the request. The later steps use the views made by buildViews without null checks, so that
 * method has to run first.
 */
#include "ui/extension/ActionViewController.h"

#include "common/ExtensionSharedNames.h"
#include "extension/ExtensionCodeChecker.h"
#include "extension/ExtensionSharedPreferencesManager.h"
#include "extension/FinalizeArgument.h"
#include <algorithm>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/UIImage+ImageEffects.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILayoutSupport.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UIView.h"
#include "ui/auth/LoginController.h"
#include "ui/extension/ExtensionItemsListViewController.h"

namespace kestrin {

namespace {

constexpr double kBlurRadius = 20;
constexpr double kBlurTintAlpha = 0.3;
constexpr double kBlurSaturation = 1.3;
constexpr platform::CGSize kPreferredSize{320, 508};

// Fits a view to the given bounds and lets it grow and shrink with its parent. Returning the view
// allows creating, sizing and adding it in one expression.
std::shared_ptr<platform::UIView> filling(std::shared_ptr<platform::UIView> view, const platform::CGRect& bounds) {
    view->setFrame(bounds);
    view->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleHeight);
    return view;
}

}  // namespace

ActionViewController::ActionViewController(std::shared_ptr<extension::ExtensionSharedGroupManager> manager,
                                           std::shared_ptr<extension::ExtensionContext> context)
    : manager_(std::move(manager)), context_(std::move(context)) {}

void ActionViewController::viewWillLayoutSubviews() {
    // The list starts below the navigation bar that holds the cancel button.
    if (!itemsList_ || !isViewLoaded()) return;
    const platform::CGRect bounds = view()->bounds();
    // Capping the inset at the view's height keeps the list from getting a negative height: with a
    // height of 508 and an inset of 64 it gets 444, with a height of 40 it gets 0.
    const double top = std::min(topLayoutGuide()->length(), bounds.size.height);
    itemsList_->view()->setFrame({{0, top}, {bounds.size.width, bounds.size.height - top}});
}

platform::UIInterfaceOrientationMask ActionViewController::supportedInterfaceOrientations() {
    return platform::UIInterfaceOrientationMaskPortrait;
}

void ActionViewController::buildViews() {
    auto root = view();
    const platform::CGRect bounds = root->bounds();
    // The order of the addSubview calls is the stacking order: background, list, unlock overlay,
    // and the message label on top, where the overlay cannot dim it.
    backgroundImageView_ = std::make_shared<platform::UIImageView>();
    backgroundImageView_->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
    root->addSubview(filling(backgroundImageView_, bounds));

    // The list lies under the unlock overlay, which hides it until the vault opens.
    itemsList_ = std::make_shared<ExtensionItemsListViewController>(manager_);
    itemsList_->setDelegate(sharedAs<ActionViewController>());
    // UIKit's containment order: adopt the child, add its view, then tell it that the move is
    // done, which addChildViewController leaves to the parent.
    addChildViewController(itemsList_);
    root->addSubview(filling(itemsList_->view(), bounds));
    itemsList_->didMoveToParentViewController(sharedAs<ActionViewController>());
    // Nothing of the list shows through before the vault is open.
    itemsList_->view()->setHidden(true);

    loginView_ = filling(std::make_shared<platform::UIView>(), bounds);
    // Black at 20 percent only dims what lies beneath, which is why the list is hidden separately.
    loginView_->setBackgroundColor(platform::UIColor::colorWithWhite(0, 0.2));
    loginControllerContainerView_ = filling(std::make_shared<platform::UIView>(), loginView_->bounds());
    loginView_->addSubview(loginControllerContainerView_);
    root->addSubview(loginView_);

    noItemsLabel_ = std::make_shared<platform::UILabel>();
    // A box 120 high, centred vertically with 20 at each side: in a view of 320 by 508 it starts
    // at 194 and is 280 wide.
    noItemsLabel_->setFrame({{20, bounds.size.height / 2 - 60}, {bounds.size.width - 40, 120}});
    noItemsLabel_->setNumberOfLines(0);
    noItemsLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    noItemsLabel_->setTextColor(platform::UIColor::whiteColor());
    root->addSubview(noItemsLabel_);

    auto cancel = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Cancel);
    // The controller owns its navigation item, which holds this button; a strong pointer in the
    // action would close a cycle and keep the screen alive.
    std::weak_ptr<ActionViewController> weak = sharedAs<ActionViewController>();
    cancel->setTargetAction(weak, "cancelButtonPressed:", [weak](platform::UIBarButtonItem&) {
        if (auto self = weak.lock()) self->cancelButtonPressed();
    });
    navigationItem()->setLeftBarButtonItem(cancel);
    navigationItem()->setTitle(platform::NSLocalizedString("Kestrin"));
}

void ActionViewController::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    buildViews();
    // Done before the early returns below, so the message gets the background as well.
    updateBackground();
    setPreferredContentSize(kPreferredSize);
    // On this path no unlock controller is created and the list stays hidden; the cancel button,
    // already in place, still ends the request.
    if (!manager_ || !manager_->hasWebLogins()) return showNoItems();
    // Only a known passcode type names an unlock screen; anything else is an
    // inconsistent container, shown as having nothing to offer.
    std::shared_ptr<LoginController> login;
    // The stored type doubles as the storyboard identifier. A missing type, a missing storyboard
    // or a controller of another class all leave login null and end in the message.
    if (auto type = extension::ExtensionSharedPreferencesManager::sharedPreferencePasswordType()) {
        if (auto storyboard = platform::UIStoryboard::storyboardWithName(LoginController::kStoryboardName))
            login = std::dynamic_pointer_cast<LoginController>(storyboard->instantiateViewControllerWithIdentifier(*type));
    }
    if (!login) return showNoItems();
    // Adding the unlock view to the container does not keep its controller alive; this member
    // does.
    loginController_ = login;
    login->setMode(LoginController::Unlock);
    login->setDelegate(sharedAs<ActionViewController>());
    login->setCodeChecker(std::make_shared<extension::ExtensionCodeChecker>(manager_));
    // Asking for the view loads it, so mode, delegate and code checker are set beforehand and are
    // in place for whatever runs on loading.
    auto loginView = login->view();
    loginView->setFrame(loginControllerContainerView_->bounds());
    loginControllerContainerView_->addSubview(loginView);
    // The list learns the page's address before any unlock, so it is there when the items are
    // loaded. Without a context it gets no address.
    itemsList_->setUrl(context_ ? context_->baseURI() : std::nullopt);
    noItemsLabel_->setHidden(true);
    // Comes last because a successful prompt leads to the delegate callbacks, which use
    // loginController_ and the prepared list.
    login->promptTouchId();
}

void ActionViewController::showNoItems() {
    noItemsLabel_->setText(platform::NSLocalizedString(kNoItemsMessage));
    noItemsLabel_->setHidden(false);
    // Nothing to unlock: the overlay stays, empty, over the empty list.
}

void ActionViewController::updateBackground() {
    const std::string name = extension::ExtensionSharedPreferencesManager::sharedPreferenceLastBackground();
    auto image = platform::UIImage::imageNamed(name);
    // The stored background is tried first, then the default; if neither loads, the image view
    // keeps what it has.
    if (!image) image = platform::UIImage::imageNamed(kExtensionDefaultBackground);
    if (!image) return;
    backgroundImageView_->setImage(platform::ImageEffects::applyBlurWithRadius(
        image, kBlurRadius, platform::UIColor::colorWithWhite(0, kBlurTintAlpha), kBlurSaturation));
}

// The password is not used here: the items come from the shared manager. They are loaded while the
// list is still hidden, and uncovering it is left to loginControllerDidOpen.
void ActionViewController::userDidAuthenticateWithPassword(const std::string&) {
    itemsList_->setAllItemsFromManager();
    platform::NSNotificationCenter::defaultCenter().postNotificationName(
        kExtensionAuthenticatedNotification);
    // No completion is passed, since the follow-up work sits in loginControllerDidOpen.
    if (loginController_) loginController_->openLoginControllerWithCompletion(nullptr);
}

void ActionViewController::loginControllerDidOpen() {
    navigationItem()->setTitle(platform::NSLocalizedString(ExtensionItemsListViewController::kTitle));
    itemsList_->view()->setHidden(false);
    // The closures capture this copy instead of the controller, so the overlay outlives the fade
    // even if the screen goes away first.
    auto overlay = loginView_;
    platform::UIView::animateWithDuration(
        kFadeDuration, [overlay] { overlay->setAlpha(0); },
        [overlay](bool) { overlay->setHidden(true); });
}

void ActionViewController::sendLoginInfoWithLogin(const std::optional<std::string>& login,
                                                  const std::optional<std::string>& loginName,
                                                  const std::optional<std::string>& password,
                                                  const std::optional<std::string>& passwordName) {
    // Values and field names are passed on as optionals, so a missing one reaches the page
    // argument as absent, not as an empty text.
    if (context_) context_->completeRequest(extension::FinalizeArgument::make(login, loginName, password, passwordName));
}

void ActionViewController::cancelButtonPressed() {
    if (context_) context_->completeRequest(std::nullopt);
}

}  // namespace kestrin
