/*
 * Ties storyboard identifiers to the code that makes each screen, and looks screens up again by
 * those identifiers. registerStoryboard has to run before loginControllerForPasswordType can find
 * the scenes registered here. The login-type chooser has a second way in:
 * chooseLoginTypeController constructs it directly or hands over to a replaceable factory, which
 * is the only state kept here.
 */
#include "ui/auth/LoginScreens.h"

#include "crypto/PasswordTypes.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "ui/auth/CategoryAuthenticationViewController.h"
#include "ui/auth/CategoryDoubleProtectionViewController.h"
#include "ui/auth/ChooseLoginTypeViewController.h"
#include "ui/auth/LoginAutodestructionViewController.h"
#include "ui/auth/LoginController.h"
#include "ui/auth/LoginDigitViewController.h"
#include "ui/auth/LoginLockedViewController.h"
#include "ui/auth/LoginLongPasswordViewController.h"
#include "ui/auth/LoginPatternViewController.h"
#include "ui/auth/LoginPromptViewController.h"
#include "ui/auth/SecretQuestionsViewController.h"

namespace kestrin {
namespace {

// The one factory shared by the setter and the getter, returned by reference so that it can be
// assigned. Being a local static, it is built on first use and doesn't depend on the order in
// which globals are initialised.
LoginScreens::ChooseLoginTypeFactory& chooserFactory() {
    static LoginScreens::ChooseLoginTypeFactory factory;
    return factory;
}

}  // namespace

// Each scene is a closure that makes a new controller per instantiation, so no two lookups share a
// screen or its state.
void LoginScreens::registerStoryboard() {
    using platform::UIStoryboard;
    // The passcode type constant is itself the scene identifier here and in the next two scenes.
    // That lets loginControllerForPasswordType pass a stored type straight to the storyboard, so
    // the identifiers and the types must stay the same strings.
    UIStoryboard::registerScene(LoginController::kStoryboardName, PasswordTypes::kFourDigit,
                                [](UIStoryboard&) { return std::make_shared<LoginDigitViewController>(); });
    UIStoryboard::registerScene(LoginController::kStoryboardName, PasswordTypes::kPatternLock,
                                [](UIStoryboard&) { return std::make_shared<LoginPatternViewController>(); });
    UIStoryboard::registerScene(LoginController::kStoryboardName, PasswordTypes::kLongPassword,
                                [](UIStoryboard&) { return std::make_shared<LoginLongPasswordViewController>(); });
    UIStoryboard::registerScene(LoginController::kStoryboardName, ChooseLoginTypeViewController::kStoryboardIdentifier,
                                [](UIStoryboard&) { return std::make_shared<ChooseLoginTypeViewController>(); });
    UIStoryboard::registerScene(LoginController::kStoryboardName, LoginController::kLockedSceneIdentifier,
                                [](UIStoryboard&) { return std::make_shared<LoginLockedViewController>(); });
    UIStoryboard::registerScene(LoginController::kStoryboardName, LoginController::kAutoDestructionSceneIdentifier,
                                [](UIStoryboard&) { return std::make_shared<LoginAutodestructionViewController>(); });
    UIStoryboard::registerScene(LoginController::kStoryboardName, SecretQuestionsViewController::kStoryboardIdentifier,
                                [](UIStoryboard&) { return std::make_shared<SecretQuestionsViewController>(); });
    // Wrapped in a navigation controller because
    // LoginPromptViewController::instantiateFromStoryboard casts the scene to one; registering the
    // bare prompt would make that cast give null.
    UIStoryboard::registerScene(LoginController::kStoryboardName, LoginPromptViewController::kStoryboardIdentifier,
                                [](UIStoryboard&) {
                                    return std::make_shared<platform::UINavigationController>(
                                        std::make_shared<LoginPromptViewController>());
                                });
    UIStoryboard::registerScene(LoginController::kStoryboardName,
                                CategoryAuthenticationViewController::kStoryboardIdentifier, [](UIStoryboard&) {
                                    return std::make_shared<platform::UINavigationController>(
                                        std::make_shared<CategoryAuthenticationViewController>());
                                });
    // This scene yields the bare controller, unlike the category authentication scene above it, so
    // code that instantiates it must not expect a navigation controller.
    UIStoryboard::registerScene(LoginController::kStoryboardName,
                                CategoryDoubleProtectionViewController::kStoryboardIdentifier, [](UIStoryboard&) {
                                    return std::make_shared<CategoryDoubleProtectionViewController>();
                                });
}

// Null can also mean that the storyboard isn't registered or that the scene found is not a
// LoginController, so callers have to check even when a type is stored. A newly supported type
// needs both a scene and an entry in the comparison below, or it falls through to the long
// password screen.
std::shared_ptr<LoginController> LoginScreens::loginControllerForPasswordType(
    const std::optional<std::string>& passwordType) {
    if (!passwordType) return nullptr;
    // Works on a copy, so the fallback changes only which screen opens and not the caller's stored
    // type.
    std::string type = *passwordType;
    // The retired wheel, and any type this version does not know (damaged or
    // written by another device), open the long password screen.
    if (type != PasswordTypes::kFourDigit && type != PasswordTypes::kTriPin && type != PasswordTypes::kPatternLock)
        type = PasswordTypes::kLongPassword;
    auto storyboard = platform::UIStoryboard::storyboardWithName(LoginController::kStoryboardName);
    if (!storyboard) return nullptr;
    return std::dynamic_pointer_cast<LoginController>(storyboard->instantiateViewControllerWithIdentifier(type));
}

// Holds for the whole program until it is set again, so a test that replaces the chooser must
// restore it for the tests that follow.
void LoginScreens::setChooseLoginTypeFactory(ChooseLoginTypeFactory factory) { chooserFactory() = std::move(factory); }

// The factory is looked up on each call, so a replacement takes effect from the next chooser on.
// Its result is returned as it is, null included.
std::shared_ptr<platform::UIViewController> LoginScreens::chooseLoginTypeController(
    int categoryMode, const std::shared_ptr<ChooseLoginTypeViewControllerDelegate>& delegate) {
    const auto& factory = chooserFactory();
    if (factory) return factory(categoryMode, delegate);
    // Constructed directly rather than through the storyboard, so this works before
    // registerStoryboard has run. The mode and delegate are set before the caller gets the chooser
    // and can show it.
    auto chooser = std::make_shared<ChooseLoginTypeViewController>();
    chooser->setCategoryMode(categoryMode);
    chooser->setDelegate(delegate);
    return chooser;
}

}  // namespace kestrin
