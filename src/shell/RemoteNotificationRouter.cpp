/*
 * Sorts an incoming remote notification by the "type" in its payload: one kind becomes an alert
 * here, the rest go out over the default notification center, and the returned route tells the
 * caller which of the two happened.
 */
#include "shell/RemoteNotificationRouter.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "common/DoorNotifications.h"
#include "sync/cloudkit/SyncEngine.h"
#include "ui/common/UIWindow+Utils.h"

namespace kestrin {

RemoteNotificationRouter::Route RemoteNotificationRouter::didReceiveRemoteNotification(const platform::Value& payload) {
    const auto* type = payload["type"].string();
    if (type && *type == "push") {
        const std::string title = payload["title"].stringOr();
        const auto& aps = payload["aps"];
        // Without an "aps" dictionary the alert is still shown, with an empty message.
        const std::string message = aps.dictionary() ? aps["alert"].stringOr() : std::string();
        Utils::showAlert(title, message);
        return Route::Alert;
    }
    platform::NSNotificationCenter::defaultCenter().postNotificationName(SyncEngine::kPushNotification, nullptr, payload);
    return Route::CloudKit;
}

}  // namespace kestrin
