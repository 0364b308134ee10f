/*
 * Asks the user to unlock the key of the device that wrote an item, and closes the screen
 * afterwards. keyRecordForItem finds the key record that makeScreen puts on the join screen,
 * together with the store. The screen then reports to this class as its delegate, either with a
 * result or with a cancel, and both ends go through dismiss. Only a success posts the notification
 * for new thumbnails.
 */
#include "ui/browse/ItemKeyAuthentication.h"

#include "items/ItemInterationController.h"
#include "items/ItemStatusManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UINavigationController.h"
#include "store/ContextKey.h"
#include "store/ContextKeyInteractionController.h"
#include "store/ContextObject+Keys.h"
#include "store/ContextObject.h"
#include "ui/sync/SynchronizedContextAuthenticationViewController.h"

namespace kestrin {
namespace {

// Runs `then` on both paths: as the completion of the dismissal, or at once when nothing presents
// the screen.
void dismiss(SynchronizedContextAuthenticationViewController& screen, std::function<void()> then) {
    // The screen is shown in the storyboard's navigation controller.
    auto navigation = screen.navigationController();
    auto presenting = navigation ? navigation->presentingViewController() : nullptr;
    if (presenting) return presenting->dismissViewControllerAnimated(true, std::move(then));
    if (then) then();
}

}  // namespace

std::shared_ptr<ContextKey> ItemKeyAuthentication::keyRecordForItem(ItemInterationController& item) {
    auto store = item.context();
    const auto device = item.deviceID();
    if (!store || !device) return nullptr;
    // Comes before the lookup, so that a record it adds can be found there.
    Keys::addMissingContextKeyFilesIntoDBWithCompletion(*store, nullptr);
    return ContextKeyInteractionController::contextKeyForDeviceID(*device, *store);
}

std::shared_ptr<platform::UIViewController> ItemKeyAuthentication::makeScreen(
    const std::shared_ptr<ContextObject>& store, std::shared_ptr<ContextKey> key) {
    auto navigation = SynchronizedContextAuthenticationViewController::instantiateFromStoryboard();
    auto screen = navigation ? std::dynamic_pointer_cast<SynchronizedContextAuthenticationViewController>(
                                   navigation->topViewController())
                             : nullptr;
    if (!screen) return nullptr;
    // Store and key are set before the navigation controller is handed out, so the screen has both
    // when it is shown.
    screen->setContextToAuthenticate(store);
    screen->setKeyToAuthenticate(std::move(key));
    // No other reference to the delegate is kept here, so the screen has to own it for the
    // callbacks to arrive.
    screen->setOwnedDelegate(std::make_shared<ItemKeyAuthentication>());
    return navigation;
}

void ItemKeyAuthentication::SynchronizedContextAuthentication(SynchronizedContextAuthenticationViewController& screen,
                                                              bool success, const std::string&, const std::string&) {
    if (!success) DDLogError("The keys of another device could not be imported for an item");
    dismiss(screen, [success] {
        if (success)
            platform::NSNotificationCenter::defaultCenter().postNotificationName(
                ItemStatusManager::kNeedThumbnailFullRegenerationNotification, nullptr);
    });
}

void ItemKeyAuthentication::SynchronizedContextAuthenticationUserDidCancelExternalAuthentication(
    SynchronizedContextAuthenticationViewController& screen) {
    dismiss(screen, nullptr);
}

}  // namespace kestrin
