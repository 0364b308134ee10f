/*
 * Builds an alert that asks for an account's e-mail address and turns either answer into a URL
 * opened in the app. Each button calls the authorize callback inside its handler, with the
 * decision and the name, and hands the URL it returns to the main queue. The caller gets the alert
 * back and has to present it.
 */
#include "platform/uikit/dropbox/DropboxAuthorizationScreen.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UITextField.h"

namespace platform {

namespace {

void openIntoApp(const std::string& url) {
    // Queued rather than called, so the button's handler returns before the app deals with the
    // URL. The block keeps its own copy of the string.
    DispatchQueue::main()->async([url] { UIApplication::sharedApplication()->handleOpenURL(url); });
}

}  // namespace

std::shared_ptr<UIAlertController> DropboxAuthorizationScreen::make(Authorize authorize) {
    auto screen = UIAlertController::alertControllerWithTitle(kTitle, kMessage, UIAlertControllerStyle::Alert);
    screen->addTextFieldWithConfigurationHandler([](UITextField& field) {
        field.setPlaceholder(std::string(kEmailPlaceholder));
        field.setKeyboardType(UIKeyboardType::EmailAddress);
    });
    // The screen holds its actions, so a strong pointer inside one would keep the screen alive for
    // good.
    std::weak_ptr<UIAlertController> weakScreen = screen;
    screen->addAction(UIAlertAction::actionWithTitle(kCancel, UIAlertActionStyle::Cancel,
                                                     [authorize](UIAlertAction&) { openIntoApp(authorize(false, {})); }));
    screen->addAction(UIAlertAction::actionWithTitle(kAllow, UIAlertActionStyle::Default,
                                                     [authorize, weakScreen](UIAlertAction&) {
                                                         auto shown = weakScreen.lock();
                                                         // The name is empty when the screen is gone or the
                                                         // field was left blank; the answer still counts as
                                                         // allowed.
                                                         const std::string name =
                                                             shown && !shown->textFields().empty()
                                                                 ? shown->textFields().front()->text()
                                                                 : std::string();
                                                         openIntoApp(authorize(true, name));
                                                     }));
    return screen;
}

}  // namespace platform
