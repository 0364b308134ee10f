/*
 * Ties scene identifiers of the login storyboard to small factories, so that code which knows just
 * an identifier gets the matching controller. Call registerStoryboard() before an unlock screen is
 * asked for by identifier. The factories ignore the storyboard passed to them and make a new
 * controller at each call, so no state carries over from one showing to the next.
 */
#include "ui/extension/ExtensionScreens.h"

#include "crypto/PasswordTypes.h"
#include "platform/uikit/UIStoryboard.h"
#include "ui/auth/LoginController.h"
#include "ui/auth/LoginDigitViewController.h"
#include "ui/auth/LoginLockedViewController.h"
#include "ui/auth/LoginLongPasswordViewController.h"
#include "ui/auth/LoginPatternViewController.h"
#include "ui/auth/tripin/LoginTripinViewController.h"

namespace kestrin {

void ExtensionScreens::registerStoryboard() {
    using platform::UIStoryboard;
    const char* storyboard = LoginController::kStoryboardName;
    UIStoryboard::registerScene(storyboard, PasswordTypes::kFourDigit,
                                [](UIStoryboard&) { return std::make_shared<LoginDigitViewController>(); });
    UIStoryboard::registerScene(storyboard, PasswordTypes::kLongPassword,
                                [](UIStoryboard&) { return std::make_shared<LoginLongPasswordViewController>(); });
    UIStoryboard::registerScene(storyboard, PasswordTypes::kTriPin,
                                [](UIStoryboard&) { return std::make_shared<LoginTripinViewController>(); });
    UIStoryboard::registerScene(storyboard, PasswordTypes::kPatternLock,
                                [](UIStoryboard&) { return std::make_shared<LoginPatternViewController>(); });
    // LoginController::showLockOut() asks for this identifier, and makes the overlay directly if
    // the storyboard gives none.
    UIStoryboard::registerScene(storyboard, LoginController::kLockedSceneIdentifier,
                                [](UIStoryboard&) { return std::make_shared<LoginLockedViewController>(); });
}

}  // namespace kestrin
