/*
 * Builds alerts with a "No" and a "Yes" button and returns them for the caller to present. Each is
 * made by noYesAlert, which ties a block to each button. touchIDOfferAlert adds the effect: both
 * buttons lead to one shared answer, which switches Touch ID on or off before it calls done. The
 * passcode is asked for only after "Yes".
 */
#include "ui/auth/PasscodeSetupAlerts.h"

#include "auth/TouchIDManager.h"
#include "crypto/SecureBytes.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"

namespace kestrin {
namespace {

// The title and message are also the keys for the translation lookup, so rewording them at a
// caller changes which translation is found. An empty block is allowed: its button then does
// nothing more than close the alert.
std::shared_ptr<platform::UIAlertController> noYesAlert(const char* title, const char* message,
                                                         std::function<void()> no, std::function<void()> yes) {
    auto alert = platform::UIAlertController::alertControllerWithTitle(
        platform::NSLocalizedString(title), platform::NSLocalizedString(message), platform::UIAlertControllerStyle::Alert);
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        platform::NSLocalizedString("No"), platform::UIAlertActionStyle::Cancel,
        [no = std::move(no)](platform::UIAlertAction&) {
            if (no) no();
        }));
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        platform::NSLocalizedString("Yes"), platform::UIAlertActionStyle::Default,
        [yes = std::move(yes)](platform::UIAlertAction&) {
            if (yes) yes();
        }));
    return alert;
}

}  // namespace

std::shared_ptr<platform::UIAlertController> PasscodeSetupAlerts::defineQuestionsAlert(std::function<void()> no,
                                                                                       std::function<void()> yes) {
    return noYesAlert("Define secret questions",
                      "Your password has been set-up.\n Would you like to define 2 personal questions that can be "
                      "used to reset your password ?",
                      std::move(no), std::move(yes));
}

std::shared_ptr<platform::UIAlertController> PasscodeSetupAlerts::touchIDAlert(std::function<void()> no,
                                                                               std::function<void()> yes) {
    return noYesAlert("Touch ID", "Do you want to use Touch ID to open Kestrin?", std::move(no), std::move(yes));
}

std::shared_ptr<platform::UIAlertController> PasscodeSetupAlerts::touchIDOfferAlert(
    std::function<std::optional<std::string>()> password, std::function<void()> done) {
    // Copied into both button blocks below, so each holds its own password and done functions.
    auto answer = [password = std::move(password), done = std::move(done)](bool use) {
        // "No", a missing password function and a function that returns nothing all end as
        // nullopt, and so all switch Touch ID off.
        std::optional<std::string> code = use && password ? password() : std::nullopt;
        if (code)
            TouchIDManager::activateTouchIDWithPassword(*code);
        else
            TouchIDManager::deactivateTouchID();
        // The passcode is overwritten once activation has used it and before done runs, so it does
        // not linger while the caller's code continues.
        if (code) secureZero(code->data(), code->size());
        if (done) done();
    };
    return touchIDAlert([answer] { answer(false); }, [answer] { answer(true); });
}

}  // namespace kestrin
