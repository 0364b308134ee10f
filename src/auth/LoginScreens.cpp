#include "auth/LoginScreens.h"

#include "auth/LoginAutodestructionViewController.h"
#include "auth/LoginController.h"
#include "auth/LoginDigitViewController.h"
#include "auth/LoginLockedViewController.h"
#include "crypto/PasswordTypes.h"
#include "platform/uikit/UIStoryboard.h"

namespace kestrin {

void LoginScreens::registerStoryboard() {
    using platform::UIStoryboard;
    UIStoryboard::registerScene(LoginController::kStoryboardName, PasswordTypes::kFourDigit,
                                [](UIStoryboard&) { return std::make_shared<LoginDigitViewController>(); });
    UIStoryboard::registerScene(LoginController::kStoryboardName, LoginController::kLockedSceneIdentifier,
                                [](UIStoryboard&) { return std::make_shared<LoginLockedViewController>(); });
    UIStoryboard::registerScene(LoginController::kStoryboardName, LoginController::kAutoDestructionSceneIdentifier,
                                [](UIStoryboard&) { return std::make_shared<LoginAutodestructionViewController>(); });
}

std::shared_ptr<LoginController> LoginScreens::loginControllerForPasswordType(
    const std::optional<std::string>& passwordType) {
    if (!passwordType) return nullptr;
    std::string type = *passwordType;
    if (type == PasswordTypes::kWheel) type = PasswordTypes::kLongPassword;
    auto storyboard = platform::UIStoryboard::storyboardWithName(LoginController::kStoryboardName);
    if (!storyboard) return nullptr;
    return std::dynamic_pointer_cast<LoginController>(storyboard->instantiateViewControllerWithIdentifier(type));
}

}  // namespace kestrin
