/*
 * Fills one storyboard with a maker for each unlock screen and hands out login screens from it by
 * passcode type. A maker builds a new controller each time it runs, so two instantiations never
 * share a screen. The lookup relies on the scenes that registerStoryboard entered under the same
 * storyboard name, so registration comes first. The login-type chooser takes another way: its
 * factory sits in a static slot and is called on demand.
 */
#include "auth/LoginScreens.h"

#include "auth/CategoryAuthenticationViewController.h"
#include "auth/CategoryDoubleProtectionViewController.h"
#include "auth/LoginAutodestructionViewController.h"
#include "auth/LoginController.h"
#include "auth/LoginDigitViewController.h"
#include "auth/LoginLockedViewController.h"
#include "auth/LoginPromptViewController.h"
#include "auth/SecretQuestionsViewController.h"
#include "crypto/PasswordTypes.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"

namespace kestrin {
namespace {

// A function-local static is built on the first call, so a factory may be set even while other
// static objects are still being initialised. The reference lets the setter and the reader share
// the one slot.
LoginScreens::ChooseLoginTypeFactory& chooserFactory() {
    static LoginScreens::ChooseLoginTypeFactory factory;
    return factory;
}

}  // namespace

void LoginScreens::registerStoryboard() {
    using platform::UIStoryboard;
    // The scene identifier is the passcode type itself, which lets loginControllerForPasswordType
    // pass a stored type straight to the storyboard.
    UIStoryboard::registerScene(LoginController::kStoryboardName, PasswordTypes::kFourDigit,
                                [](UIStoryboard&) { return std::make_shared<LoginDigitViewController>(); });
    UIStoryboard::registerScene(LoginController::kStoryboardName, LoginController::kLockedSceneIdentifier,
                                [](UIStoryboard&) { return std::make_shared<LoginLockedViewController>(); });
    UIStoryboard::registerScene(LoginController::kStoryboardName, LoginController::kAutoDestructionSceneIdentifier,
                                [](UIStoryboard&) { return std::make_shared<LoginAutodestructionViewController>(); });
    UIStoryboard::registerScene(LoginController::kStoryboardName, SecretQuestionsViewController::kStoryboardIdentifier,
                                [](UIStoryboard&) { return std::make_shared<SecretQuestionsViewController>(); });
    UIStoryboard::registerScene(LoginController::kStoryboardName, LoginPromptViewController::kStoryboardIdentifier,
                                [](UIStoryboard&) {
                                    // The scene's root is a navigation controller around the
                                    // prompt, so whoever instantiates it gets the wrapper and
                                    // reaches the prompt through it.
                                    return std::make_shared<platform::UINavigationController>(
                                        std::make_shared<LoginPromptViewController>());
                                });
    UIStoryboard::registerScene(LoginController::kStoryboardName,
                                CategoryAuthenticationViewController::kStoryboardIdentifier, [](UIStoryboard&) {
                                    return std::make_shared<platform::UINavigationController>(
                                        std::make_shared<CategoryAuthenticationViewController>());
                                });
    UIStoryboard::registerScene(LoginController::kStoryboardName,
                                CategoryDoubleProtectionViewController::kStoryboardIdentifier, [](UIStoryboard&) {
                                    return std::make_shared<CategoryDoubleProtectionViewController>();
                                });
}

std::shared_ptr<LoginController> LoginScreens::loginControllerForPasswordType(
    const std::optional<std::string>& passwordType) {
    if (!passwordType) return nullptr;
    std::string type = *passwordType;
    // The wheel type has no scene of its own and is looked up as the long password; the change is
    // made on a copy, so the caller's type stays as it was.
    if (type == PasswordTypes::kWheel) type = PasswordTypes::kLongPassword;
    auto storyboard = platform::UIStoryboard::storyboardWithName(LoginController::kStoryboardName);
    if (!storyboard) return nullptr;
    // The cast gives null both when nothing was instantiated and when the scene is no
    // LoginController, as with the scenes wrapped in a navigation controller.
    return std::dynamic_pointer_cast<LoginController>(storyboard->instantiateViewControllerWithIdentifier(type));
}

void LoginScreens::setChooseLoginTypeFactory(ChooseLoginTypeFactory factory) { chooserFactory() = std::move(factory); }

std::shared_ptr<platform::UIViewController> LoginScreens::chooseLoginTypeController(
    int categoryMode, const std::shared_ptr<ChooseLoginTypeViewControllerDelegate>& delegate) {
    const auto& factory = chooserFactory();
    // Calling an empty std::function would throw, so an unset factory is answered with null.
    return factory ? factory(categoryMode, delegate) : nullptr;
}

}  // namespace kestrin
