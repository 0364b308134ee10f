#pragma once

#include <functional>
#include <memory>

#include "platform/foundation/NSNotificationCenter.h"

// The door-lock request "lockTheApplication" on a notification centre.
namespace kestrin::global_Notification {

inline constexpr const char* kLockTheApplicationNotification = "lockTheApplication";

// Posts "lockTheApplication" with no object.
void sendNotificationForDoorLock(platform::NSNotificationCenter& center);
// Observes "lockTheApplication" of any object for as long as the token lives.
[[nodiscard]] std::shared_ptr<platform::NotificationObserver> addObserverForDoorLock(
    platform::NSNotificationCenter& center, std::function<void(const platform::NSNotification&)> block);

}  // namespace kestrin::global_Notification
