#pragma once

#include <optional>
#include <string>

namespace kestrin::extension {

// The reading side of the user defaults that the app shares with its action
// extension (the suite named by the app group). The extension never writes
// them. Every read goes to the suite afresh. Thread-safe (the defaults are).
class ExtensionSharedPreferencesManager {
public:
    static constexpr const char* kPasswordTypeKey = "application.extension.passwordType";
    static constexpr const char* kDeviceIDKey = "application.extension.deviceID";
    static constexpr const char* kLastBackgroundKey = "application.extension.lastBackground";
    static constexpr const char* kUseTouchIDKey = "useTouchID";
    static constexpr const char* kAutoDestructionKey = "application.extension.autoDestruction";
    // The background image name answered when none (or an empty one) is stored.
    static constexpr const char* kDefaultBackground = "Work_BK_Portrait_ItemsBg.jpg";

    ExtensionSharedPreferencesManager() = delete;

    // The storyboard identifier of the main passcode's screen; nullopt when
    // none is stored or it is not a text.
    static std::optional<std::string> sharedPreferencePasswordType();
    // The app's device identifier; nullopt when none is stored.
    static std::optional<std::string> sharedPreferenceDeviceID();
    // The current category's background image name, kDefaultBackground when
    // missing or empty.
    static std::string sharedPreferenceLastBackground();
    // Whether the app switched fingerprint unlocking on.
    static bool sharedPreferenceUseTouchID();
    // Whether the app erases its data after too many wrong passcodes.
    static bool sharedPreferenceAutoDestruction();
};

}  // namespace kestrin::extension
