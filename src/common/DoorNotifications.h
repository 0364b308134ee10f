#pragma once

namespace kestrin {

// The requests to the lock door and its announcements (all with no object).
// Requests: a timer asks, the background forces, a lost tracker asks.
inline constexpr const char* kLockDoorNotification = "LockDoor";
inline constexpr const char* kTryToLockDoorNotification = "TryToLockDoor";
inline constexpr const char* kForceLockDoorNotification = "ForceLockDoor";
// Announcements: screens close what they show when the door closes.
inline constexpr const char* kLockDoorWillOpenNotification = "LockDoorWillOpen";
inline constexpr const char* kLockDoorDidOpenNotification = "LockDoorDidOpen";
inline constexpr const char* kLockDoorWillCloseNotification = "LockDoorWillClose";
inline constexpr const char* kLockDoorDidCloseNotification = "LockDoorDidClose";
// Restarts the idle auto-lock timer (touches, typing, the door after opening).
inline constexpr const char* kResetIdleTimerNotification = "resetIdleTimer";
inline constexpr const char* kRegisterForRemoteNotificationsNotification = "registerForRemoteNotifications";
inline constexpr const char* kImportSharedItemsNotification = "importSharedItems";
inline constexpr const char* kInfoFirstLaunchDidFinishNotification = "InfoFirstLaunchDidFinish";
inline constexpr const char* kSelectSettingsTabNotification = "selectSettingsTab";
inline constexpr const char* kShowIpadSettingsNotification = "showIpadSettings";

// YES once the first installation has finished; until then nothing locks.
inline constexpr const char* kIsNotFirstLaunchKey = "isNotFirstLaunch";

}  // namespace kestrin
