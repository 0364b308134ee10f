/*
 * Puts two factories into the storyboard registry under the login storyboard's name; each factory
 * call makes a new controller, so no screen state is shared between two openings.
 */
#include "ui/auth/tripin/TriPinScreens.h"

#include "crypto/PasswordTypes.h"
#include "platform/uikit/UIStoryboard.h"
#include "ui/auth/LoginController.h"
#include "ui/auth/tripin/LoginTripinViewController.h"
#include "ui/auth/tripin/TripinSetupButtonExpansionViewController.h"

namespace kestrin {

void TriPinScreens::registerScreens() {
    using platform::UIStoryboard;
    // The passcode type itself is the scene identifier, so it must stay equal to the text a login
    // scene is asked for by.
    UIStoryboard::registerScene(LoginController::kStoryboardName, PasswordTypes::kTriPin,
                                [](UIStoryboard&) { return std::make_shared<LoginTripinViewController>(); });
    UIStoryboard::registerScene(LoginController::kStoryboardName, TripinSetupButtonExpansionViewController::kStoryboardIdentifier,
                                [](UIStoryboard&) { return std::make_shared<TripinSetupButtonExpansionViewController>(); });
}

}  // namespace kestrin
