/*
 * Registers two scenes under the browser's storyboard name: the browser inside a navigation
 * controller, and the browser alone under its own identifier. Both factories go through
 * makeBrowser, which builds a new hook and pass-through connection for each browser over the
 * shared cookie and credential stores.
 */
#include "ui/browser/PrivateBrowserStoryboard.h"

#include "browser/PassThroughConnection.h"
#include "browser/TKAURLProtocol.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/webkit/NSHTTPCookieStorage.h"
#include "platform/webkit/NSURLCredentialStorage.h"
#include "platform/webkit/WebTrustOverrides.h"
#include "ui/browser/CredentialDialogOnTopScreen.h"
#include "ui/browser/PrivateViewController.h"

namespace kestrin {

namespace {

std::shared_ptr<PrivateViewController> makeBrowser(const PrivateBrowserStoryboard::Services& services) {
    auto& cookies = platform::NSHTTPCookieStorage::sharedHTTPCookieStorage();
    auto& credentials = platform::NSURLCredentialStorage::sharedCredentialStorage();
    PrivateViewController::Services own;
    own.hook = std::make_shared<TKAURLProtocol>(services.credentialDialog, cookies, credentials);
    own.passThrough =
        std::make_shared<PassThroughConnection>(cookies, credentials, platform::WebTrustOverrides::shared());
    // A plain pointer, because the browser does not own the store: it is the same shared one that
    // the hook and the connection work on.
    own.cookies = &cookies;
    own.copyToPasteboard = services.copyToPasteboard;
    own.reachabilityHost = services.reachabilityHost;
    return std::make_shared<PrivateViewController>(std::move(own));
}

}  // namespace

void PrivateBrowserStoryboard::registerStoryboard(Services services) {
    // This must come before the registrations, whose lambdas copy the services. Made here, the
    // default presenter is shared by both scenes; made in makeBrowser, each browser would get its
    // own.
    if (!services.credentialDialog) services.credentialDialog = std::make_shared<CredentialDialogOnTopScreen>();
    using platform::UIStoryboard;
    UIStoryboard::registerScene(
        PrivateViewController::kStoryboardName, "PrivateBrowserNavigation",
        [services](UIStoryboard&) { return std::make_shared<platform::UINavigationController>(makeBrowser(services)); },
        true);
    UIStoryboard::registerScene(PrivateViewController::kStoryboardName, PrivateViewController::kStoryboardIdentifier,
                                [services](UIStoryboard&) { return makeBrowser(services); });
}

}  // namespace kestrin
