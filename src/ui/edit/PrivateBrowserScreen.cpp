/*
 * Builds the browser screen from its storyboard and, for a web login, hands it the login, item and
 * title before the caller gets to show it. Both ways of making a screen pass the same availability
 * check, so a build without the storyboard yields null.
 */
#include "ui/edit/PrivateBrowserScreen.h"

#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UIViewController.h"
#include "ui/browser/PrivateViewController.h"

namespace kestrin {

bool PrivateBrowserScreen::isAvailable() { return platform::UIStoryboard::hasStoryboard(PrivateViewController::kStoryboardName); }

std::shared_ptr<platform::UIViewController> PrivateBrowserScreen::instantiate() {
    if (!isAvailable()) return nullptr;
    auto board = platform::UIStoryboard::storyboardWithName(PrivateViewController::kStoryboardName);
    return board ? board->instantiateInitialViewController() : nullptr;
}

std::shared_ptr<platform::UIViewController> PrivateBrowserScreen::instantiate(
    const std::shared_ptr<URLInteractionController>& login, const std::shared_ptr<ItemInterationController>& item,
    const std::optional<std::string>& title) {
    auto screen = instantiate();
    // The initial screen may be a navigation controller with the browser on top, or the browser
    // itself. Casting null gives null, so without a storyboard the set-up is skipped and null is
    // returned.
    auto navigation = std::dynamic_pointer_cast<platform::UINavigationController>(screen);
    auto browser = std::dynamic_pointer_cast<PrivateViewController>(navigation ? navigation->topViewController()
                                                                               : screen);
    if (browser) {
        browser->setURLIC(login);
        browser->setCoordinatorItemIC(item);
        if (title) browser->setControllerTitle(*title);
    }
    return screen;
}

}  // namespace kestrin
