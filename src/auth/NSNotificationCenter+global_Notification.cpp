/*
 * Ties the sender and the observers of the door-lock request to one notification name, so the two
 * sides meet only when they are given the same centre.
 */
#include "auth/NSNotificationCenter+global_Notification.h"

namespace kestrin::global_Notification {

void sendNotificationForDoorLock(platform::NSNotificationCenter& center) {
    center.postNotificationName(kLockTheApplicationNotification);
}

std::shared_ptr<platform::NotificationObserver> addObserverForDoorLock(
    platform::NSNotificationCenter& center, std::function<void(const platform::NSNotification&)> block) {
    return center.addObserverForName(kLockTheApplicationNotification, nullptr, std::move(block));
}

}  // namespace kestrin::global_Notification
