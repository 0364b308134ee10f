#pragma once

namespace kestrin {

// The names the app and its action extension share, read by both builds.
// The user defaults of the suite named by the app group: the app writes them
// (the shell's ExtensionSharedPreferencesManager), the extension only reads
// them (its own ExtensionSharedPreferencesManager).
inline constexpr const char* kExtensionPasswordTypeKey = "application.extension.passwordType";
inline constexpr const char* kExtensionDeviceIDKey = "application.extension.deviceID";
inline constexpr const char* kExtensionLastBackgroundKey = "application.extension.lastBackground";
inline constexpr const char* kExtensionAutoDestructionKey = "application.extension.autoDestruction";
// The background image name answered when none (or an empty one) is stored.
inline constexpr const char* kExtensionDefaultBackground = "Work_BK_Portrait_ItemsBg.jpg";

// Posted (no object) by either build's ExtensionSharedGroupManager when a
// passcode opened every key of the shared file.
inline constexpr const char* kExtensionAuthenticatedNotification = "extensionAuthenticated";

}  // namespace kestrin
