/*
 * Builds the one-button information alert and, on request, presents it on the top controller.
 * showAlert gets its alert from informationAlert, so both give the same alert; a caller that has
 * its own presenter uses informationAlert alone.
 */
#include "ui/common/UIWindow+Utils.h"

#include "ZMExtensions/String+Extensions.h"
#include "ZMExtensions/UIWindow+Extensions.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"

namespace Utils {

std::shared_ptr<platform::UIViewController> topViewController() { return zm::topViewController(); }

std::shared_ptr<platform::UIAlertController> informationAlert(const std::optional<std::string>& title,
                                                              const std::optional<std::string>& message,
                                                              std::function<void()> okAction) {
    auto alert = platform::UIAlertController::alertControllerWithTitle(title, message,
                                                                        platform::UIAlertControllerStyle::Alert);
    // The handler stays empty without an okAction. Wrapping an empty std::function would give the
    // button a handler that throws bad_function_call when tapped.
    platform::UIAlertAction::Handler handler;
    if (okAction) handler = [okAction = std::move(okAction)](platform::UIAlertAction&) { okAction(); };
    alert->addAction(platform::UIAlertAction::actionWithTitle(zm::localized(kInformationAlertOKKey),
                                                              platform::UIAlertActionStyle::Cancel,
                                                              std::move(handler)));
    return alert;
}

std::shared_ptr<platform::UIAlertController> showAlert(const std::optional<std::string>& title,
                                                       const std::optional<std::string>& message,
                                                       std::function<void()> okAction) {
    auto alert = informationAlert(title, message, std::move(okAction));
    auto top = topViewController();
    // The presenter is looked up only after the alert is built, so the caller gets a usable alert
    // even here. Its okAction does not run unless the caller presents the alert.
    if (!top) {
        DDLogError("An alert could not be shown: there is no screen to present it");
        return alert;
    }
    top->presentViewController(alert, true);
    return alert;
}

}  // namespace Utils
