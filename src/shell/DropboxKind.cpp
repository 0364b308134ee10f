/*
 * Connects the Dropbox code to the store factory, the launch slots and the screens by registering
 * one object and a set of callbacks. The callbacks capture nothing: they look up the top view
 * controller, the path service and the link state when they are called, so no screen is held
 * between calls.
 */
#include "shell/DropboxKind.h"

#include <memory>

#include "ZMExtensions/UIWindow+Extensions.h"
#include "items/ItemInterationController.h"
#include "platform/dropbox/DropboxAccountManager.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/dropbox/DropboxAuthorizationScreen.h"
#include "shell/AwaitingServices.h"
#include "store/ContextObjectFactory.h"
#include "sync/icloud-dropbox/DbxLocalCoordinationConsumer.h"
#include "sync/icloud-dropbox/DbxPathService.h"
#include "sync/icloud-dropbox/DropboxContextKind.h"
#include "sync/icloud-dropbox/DropboxItemStatusManager.h"
#include "sync/icloud-dropbox/DropboxLinkingUtil.h"

namespace kestrin {

void registerDropboxKind(AwaitingServices& awaiting) {
    ContextObjectFactory::registerRemoteKind(ContextObjectFactory::kDropbox, std::make_shared<DropboxContextKind>());
    awaiting.initDropBoxKey = [] { DropboxLinkingUtil::initDropBoxKey(); };
    awaiting.handleDropboxAccountLinking = [](const std::string& url) {
        DropboxLinkingUtil::handleAccountLinkingWithURL(url);
    };
    platform::DropboxAccountManager::setAuthorizationPresenter(
        [](platform::DropboxAccountManager::Authorize authorize) {
            auto top = zm::topViewController();
            // False reports that nothing was presented; without a top controller the request ends
            // before a screen is made for it.
            if (!top) return false;
            auto screen = platform::DropboxAuthorizationScreen::make(std::move(authorize));
            // With this style the views beneath stay in place, so the app remains visible behind
            // any transparent part of the screen.
            screen->setModalPresentationStyle(platform::UIModalPresentationStyle::OverCurrentContext);
            top->presentViewController(screen, true);
            // A screen that is busy presenting (or off the window) refuses.
            return screen->presentingViewController() != nullptr;
        });
    DbxLocalCoordinationConsumer::setFullSpaceAlertPresenter([] {
        auto top = zm::topViewController();
        // With no screen to present on, this alert is dropped; nothing here tries it again.
        if (!top) return;
        auto alert = platform::UIAlertController::alertControllerWithTitle(
            platform::NSLocalizedString(DbxLocalCoordinationConsumer::kFullSpaceTitle),
            platform::NSLocalizedString(DbxLocalCoordinationConsumer::kFullSpaceMessage),
            platform::UIAlertControllerStyle::Alert);
        alert->addAction(platform::UIAlertAction::actionWithTitle(platform::NSLocalizedString("OK"),
                                                                  platform::UIAlertActionStyle::Cancel));
        top->presentViewController(alert, true);
    });
    ItemInterationController::setDropboxStatusSource([](ItemInterationController& item) {
        // The link state is read on each call, not at registration, so the status follows later
        // linking and unlinking.
        return DropboxItemStatusManager::dropboxStatusForItem(item, *DbxPathService::sharedInstance(),
                                                              DropboxLinkingUtil::isAppCurrentlyLinkedToDropbox());
    });
}

}  // namespace kestrin
