#include "auth/LoginScreens.h"

#include "auth/ChooseLoginTypeViewController.h"
#include "auth/LoginAutodestructionViewController.h"
#include "auth/LoginController.h"
#include "auth/LoginDigitViewController.h"
#include "auth/LoginLockedViewController.h"
#include "auth/LoginLongPasswordViewController.h"
#include "auth/LoginPatternViewController.h"
#include "auth/tripin/LoginTripinViewController.h"
#include "auth/tripin/TripinSetupButtonExpansionViewController.h"
#include "crypto/PasswordTypes.h"
#include "platform/uikit/UIStoryboard.h"

namespace kestrin {

void LoginScreens::registerStoryboard() {
    using platform::UIStoryboard;
    UIStoryboard::registerScene(LoginController::kStoryboardName, PasswordTypes::kFourDigit,
                                [](UIStoryboard&) { return std::make_shared<LoginDigitViewController>(); });
    UIStoryboard::registerScene(LoginController::kStoryboardName, PasswordTypes::kPatternLock,
                                [](UIStoryboard&) { return std::make_shared<LoginPatternViewController>(); });
    UIStoryboard::registerScene(LoginController::kStoryboardName, PasswordTypes::kLongPassword,
                                [](UIStoryboard&) { return std::make_shared<LoginLongPasswordViewController>(); });
    UIStoryboard::registerScene(LoginController::kStoryboardName, PasswordTypes::kTriPin,
                                [](UIStoryboard&) { return std::make_shared<LoginTripinViewController>(); });
    UIStoryboard::registerScene(LoginController::kStoryboardName, TripinSetupButtonExpansionViewController::kStoryboardIdentifier,
                                [](UIStoryboard&) { return std::make_shared<TripinSetupButtonExpansionViewController>(); });
    UIStoryboard::registerScene(LoginController::kStoryboardName, ChooseLoginTypeViewController::kStoryboardIdentifier,
                                [](UIStoryboard&) { return std::make_shared<ChooseLoginTypeViewController>(); });
    UIStoryboard::registerScene(LoginController::kStoryboardName, LoginController::kLockedSceneIdentifier,
                                [](UIStoryboard&) { return std::make_shared<LoginLockedViewController>(); });
    UIStoryboard::registerScene(LoginController::kStoryboardName, LoginController::kAutoDestructionSceneIdentifier,
                                [](UIStoryboard&) { return std::make_shared<LoginAutodestructionViewController>(); });
}

std::shared_ptr<LoginController> LoginScreens::loginControllerForPasswordType(
    const std::optional<std::string>& passwordType) {
    if (!passwordType) return nullptr;
    std::string type = *passwordType;
    // The retired wheel, and any type this version does not know (damaged or
    // written by another device), open the long password screen.
    if (type != PasswordTypes::kFourDigit && type != PasswordTypes::kTriPin && type != PasswordTypes::kPatternLock)
        type = PasswordTypes::kLongPassword;
    auto storyboard = platform::UIStoryboard::storyboardWithName(LoginController::kStoryboardName);
    if (!storyboard) return nullptr;
    return std::dynamic_pointer_cast<LoginController>(storyboard->instantiateViewControllerWithIdentifier(type));
}

}  // namespace kestrin
