/*
 * Builds the prompt in viewDidLoad, then waits for one of its endings: a passcode typed in the
 * embedded login screen, one recovered through the security questions, Cancel, or the closing
 * door. The first two meet in userDidAuthenticateWithPassword and, like Cancel, end through
 * finish, while the door takes its own shorter path. Both paths set finished_ before running the
 * completion block and dismissing, and the entry points test that flag, so a later event finds the
 * prompt spent. The delegate and the block have to be set before an ending arrives, since nothing
 * is replayed to them.
 */
#include "ui/auth/LoginPromptViewController.h"

#include "common/DoorNotifications.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UIView.h"
#include "store/PasswordClass.h"
#include "store/PasswordClassMain.h"
#include "ui/auth/AuthColors.h"
#include "ui/auth/LoginController.h"
#include "ui/auth/LoginScreens.h"
#include "ui/auth/SecretQuestionsViewController.h"

namespace kestrin {

// Null when the storyboard is not registered or when its scene is not a navigation controller, so
// the caller must check before presenting.
std::shared_ptr<platform::UINavigationController> LoginPromptViewController::instantiateFromStoryboard() {
    auto storyboard = platform::UIStoryboard::storyboardWithName(LoginController::kStoryboardName);
    if (!storyboard) return nullptr;
    return std::dynamic_pointer_cast<platform::UINavigationController>(
        storyboard->instantiateViewControllerWithIdentifier(kStoryboardIdentifier));
}

LoginPromptViewController::~LoginPromptViewController() = default;

void LoginPromptViewController::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(AuthColors::lightBackground());
    const platform::CGRect bounds = root->bounds();
    // On a view lower than 440 points the container shrinks to the view's height. The login and
    // question screens both take their frame from these bounds.
    container_ = std::make_shared<platform::UIView>(
        platform::CGRectMake(0, 0, bounds.size.width, std::min(kContainerHeight, bounds.size.height)));
    container_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth);
    root->addSubview(container_);

    // The screen of the stored main type; the passcode must be typed, and the
    // decoy code is a wrong one here.
    loginController_ = LoginScreens::loginControllerForPasswordType(PasswordClass::mainPassword()->passwordType());
    // Null when no main type is stored or its screen can't be made. The prompt then still opens
    // with a working Cancel, but without a login screen.
    if (loginController_) {
        loginController_->setIsDarkMode(true);
        loginController_->setIsForPasswordChange(true);
        loginController_->setIsInSettings(true);
        loginController_->setMode(LoginController::Unlock);
        loginController_->setSkipFakeSafeCheck(true);
        loginController_->setDelegate(sharedAs<LoginPromptViewController>());
        // In UIKit the first call of view() loads the screen, so the mode, flags and delegate are
        // set above it and are already in place when the login screen's own viewDidLoad runs.
        auto loginView = loginController_->view();
        loginView->setFrame(container_->bounds());
        container_->addSubview(loginView);
    }

    const bool smallScreen = platform::UIScreen::mainScreen()->bounds().size.height == 480;
    if (smallScreen)
        container_->setTransform(platform::CGAffineTransformMakeScale(kSmallScreenScale, kSmallScreenScale));

    auto cancel = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Cancel);
    // The prompt owns both the Cancel item and the door observer, so their closures hold it
    // weakly; a strong capture would be a cycle that keeps the prompt alive for good.
    std::weak_ptr<LoginPromptViewController> weak = sharedAs<LoginPromptViewController>();
    cancel->setTargetAction({}, "cancelButtonPressed", [weak](platform::UIBarButtonItem&) {
        if (auto self = weak.lock()) self->cancelButtonPressed();
    });
    navigationItem()->setLeftBarButtonItem(cancel);

    doorObserver_ = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        kLockDoorWillCloseNotification, nullptr, [weak](const platform::NSNotification&) {
            if (auto self = weak.lock()) self->doorWillClose();
        });

    // The position comes last because it is worked out from the container's frame, which needs its
    // size and scale settled first.
    platform::CGRect frame = container_->frame();
    frame.origin.y = neededHeightContraintValueForLoginContainerView();
    container_->setFrame(frame);
}

// Takes the view's height less the bar and the container, halved. On a phone with a view 568
// points high and the container at its full 440, this gives (568 - 64 - 440) / 2 = 32. Without a
// container yet, the full 440 is assumed.
double LoginPromptViewController::neededHeightContraintValueForLoginContainerView() {
    if (platform::UIDevice::currentDevice()->userInterfaceIdiom() != platform::UIUserInterfaceIdiom::Phone) return 8;
    const double height = view()->bounds().size.height;
    const double containerHeight = container_ ? container_->frame().size.height : kContainerHeight;
    return (height - 64 - containerHeight) / 2;
}

void LoginPromptViewController::cancelButtonPressed() {
    if (finished_) return;
    if (auto delegate = delegate_.lock()) delegate->userDidCancelLoginPrompt();
    finish(false, std::nullopt);
}

void LoginPromptViewController::userDidAuthenticateWithPassword(const std::string& password) {
    if (finished_) return;
    if (auto delegate = delegate_.lock()) delegate->userDidAuthenticateToLoginPromptWithPassword(password);
    finish(true, password);
}

// A recovered passcode takes the same route as a typed one, so the delegate and the block can't
// tell them apart.
void LoginPromptViewController::secretQuestionsDidSucceedToRetrievePassword(const std::string& password) {
    userDidAuthenticateWithPassword(password);
}

// Swaps the login screen for the questions inside the same container. True also comes back when
// the questions are already open or the container isn't built; false means only that the questions
// screen could not be made, and then the login screen stays as it was.
bool LoginPromptViewController::askSecurityQuestions() {
    if (secretQuestionsViewController_ || !container_) return true;
    auto questions = SecretQuestionsViewController::instantiate(SecretQuestionsViewController::RecoverMain, true,
                                                                sharedAs<LoginPromptViewController>());
    if (!questions) return false;
    secretQuestionsViewController_ = questions;
    auto questionsView = questions->view();
    questionsView->setFrame(container_->bounds());
    questionsView->setAlpha(0);
    container_->addSubview(questionsView);
    auto loginView = loginController_ ? loginController_->view() : nullptr;
    // The closures hold the two views rather than the prompt, so the fade can end properly even if
    // the prompt goes away meanwhile. Only the login view leaves the hierarchy; loginController_
    // stays set.
    platform::UIView::animateWithDuration(
        0.2,
        [loginView, questionsView] {
            if (loginView) loginView->setAlpha(0);
            questionsView->setAlpha(1);
        },
        [loginView](bool) {
            if (loginView) loginView->removeFromSuperview();
        });
    return true;
}

// The flag goes up before the block runs, so a Cancel or a closing door set off from inside the
// block returns early. The block is called through a local copy, which keeps it alive even if it
// replaces itself with setCompletionBlock.
void LoginPromptViewController::finish(bool success, const std::optional<std::string>& password) {
    finished_ = true;
    if (auto block = completionBlock_) block(success, password);
    dismissPrompt(true);
}

// Unlike Cancel, this leaves the delegate uncalled and dismisses without animation.
void LoginPromptViewController::doorWillClose() {
    if (finished_) return;
    finished_ = true;
    // Whoever waits on the block learns that no passcode comes.
    if (auto block = completionBlock_) block(false, std::nullopt);
    dismissPrompt(false);
}

void LoginPromptViewController::dismissPrompt(bool animated) {
    doorObserver_.reset();
    // Dismissing can drop the last outside reference to the prompt; this one keeps the object
    // alive until the function returns.
    auto keep = sharedAs<LoginPromptViewController>();
    if (auto navigation = navigationController()) navigation->dismissViewControllerAnimated(animated);
    else dismissViewControllerAnimated(animated);
}

}  // namespace kestrin
