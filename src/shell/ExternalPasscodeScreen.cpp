/*
 * Presents and dismisses the screen that asks for another device's passcode, without depending on
 * the class that builds it. A factory registered through setFactory does the building, so it has
 * to be set before present can show anything. Registration and creation are both asserted to be on
 * the main queue.
 */
#include "shell/ExternalPasscodeScreen.h"

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIViewController.h"
#include "store/ContextManagement.h"
#include "store/Vault.h"

namespace kestrin {

namespace {

// A function-local static is constructed on first use, so registering works even during static
// initialisation elsewhere.
ExternalPasscodeScreen::Factory& registeredFactory() {
    static ExternalPasscodeScreen::Factory factory;
    return factory;
}

}  // namespace

void ExternalPasscodeScreen::setFactory(Factory factory) {
    platform::assertMainQueue();
    registeredFactory() = std::move(factory);
}

std::shared_ptr<platform::UIViewController> ExternalPasscodeScreen::make(const Request& request) {
    platform::assertMainQueue();
    return registeredFactory() ? registeredFactory()(request) : nullptr;
}

std::shared_ptr<platform::UIViewController> ExternalPasscodeScreen::present(platform::UIViewController& presenter,
                                                                           Request request) {
    // These two fields are overwritten in the local copy, whatever the caller put in them; the
    // callbacks pass through unchanged.
    request.contextToAuthenticate = Vault::app()->stores()->defaultSynchronizationContext();
    request.isDarkMode = true;
    auto screen = make(request);
    if (!screen) {
        DDLogError("no screen asks for the passcode of another device");
        return nullptr;
    }
    screen->setModalPresentationStyle(platform::UIModalPresentationStyle::FormSheet);
    screen->setModalTransitionStyle(platform::UIModalTransitionStyle::CoverVertical);
    presenter.presentViewController(screen, true);
    return screen;
}

// `then` goes along with the dismissal when the screen is being presented, and is called directly
// when the screen is null or not presented.
void ExternalPasscodeScreen::dismiss(const std::shared_ptr<platform::UIViewController>& screen,
                                     std::function<void()> then) {
    auto presenting = screen ? screen->presentingViewController() : nullptr;
    if (presenting) return presenting->dismissViewControllerAnimated(true, std::move(then));
    if (then) then();
}

}  // namespace kestrin
