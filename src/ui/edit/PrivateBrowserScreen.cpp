#include "ui/edit/PrivateBrowserScreen.h"

#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UIViewController.h"

namespace kestrin {

bool PrivateBrowserScreen::isAvailable() { return platform::UIStoryboard::hasStoryboard(kStoryboardName); }

std::shared_ptr<platform::UIViewController> PrivateBrowserScreen::instantiate() {
    if (!isAvailable()) return nullptr;
    auto board = platform::UIStoryboard::storyboardWithName(kStoryboardName);
    return board ? board->instantiateInitialViewController() : nullptr;
}

}  // namespace kestrin
