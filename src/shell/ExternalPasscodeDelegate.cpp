/*
 * Builds the join screen from a request and passes its outcome back through the request's
 * callbacks. makeScreen gives the screen a delegate of this class, which later receives either the
 * authentication result or the cancellation.
 */
#include "shell/ExternalPasscodeDelegate.h"

#include "platform/log/DDLog.h"
#include "platform/uikit/UINavigationController.h"
#include "ui/sync/SynchronizedContextAuthenticationViewController.h"

namespace kestrin {

std::shared_ptr<platform::UIViewController> ExternalPasscodeDelegate::makeScreen(
    const ExternalPasscodeScreen::Request& request) {
    auto navigation = SynchronizedContextAuthenticationViewController::instantiateFromStoryboard();
    // Both a missing navigation controller and a top screen of another class end up as null, so
    // the one check below covers them.
    auto screen = navigation ? std::dynamic_pointer_cast<SynchronizedContextAuthenticationViewController>(
                                   navigation->topViewController())
                             : nullptr;
    if (!screen) {
        DDLogError("the join screen of a synchronised store is not registered");
        return nullptr;
    }
    screen->setContextToAuthenticate(request.contextToAuthenticate);
    screen->setKeyToAuthenticate(request.keyToAuthenticate);
    screen->setIsFirstTimeAuthentication(request.isFirstTimeAuthentication);
    screen->setIsDarkMode(request.isDarkMode);
    // The delegate holds its own copy of the request, so the callbacks stay valid after the
    // caller's request is gone.
    screen->setOwnedDelegate(std::make_shared<ExternalPasscodeDelegate>(request));
    // The navigation controller is returned, not the screen inside it, so that the caller presents
    // the two together.
    return navigation;
}

void ExternalPasscodeDelegate::SynchronizedContextAuthentication(SynchronizedContextAuthenticationViewController&,
                                                                 bool success, const std::string& password,
                                                                 const std::string& passwordType) {
    // A request may leave this callback unset; the result is then dropped.
    if (request_.didAuthenticate) request_.didAuthenticate(success, password, passwordType);
}

void ExternalPasscodeDelegate::SynchronizedContextAuthenticationUserDidCancelExternalAuthentication(
    SynchronizedContextAuthenticationViewController&) {
    if (request_.didCancel) request_.didCancel();
}

}  // namespace kestrin
