#pragma once

#include <optional>
#include <string>

namespace kestrin::extension {

// The reading side of the user defaults that the app shares with its action
// extension (the suite named by the app group), under the keys of
// ExtensionSharedNames.h and TouchIDManager's "useTouchID". The extension
// never writes them. Every read goes to the suite afresh. Thread-safe (the defaults are).
class ExtensionSharedPreferencesManager {
public:
    ExtensionSharedPreferencesManager() = delete;

    // The storyboard identifier of the main passcode's screen; nullopt when
    // none is stored or it is not a text.
    static std::optional<std::string> sharedPreferencePasswordType();
    // The app's device identifier; nullopt when none is stored.
    static std::optional<std::string> sharedPreferenceDeviceID();
    // The current category's background image name, kExtensionDefaultBackground
    // when missing or empty.
    static std::string sharedPreferenceLastBackground();
    // Whether the app switched fingerprint unlocking on.
    static bool sharedPreferenceUseTouchID();
    // Whether the app erases its data after too many wrong passcodes.
    static bool sharedPreferenceAutoDestruction();
};

}  // namespace kestrin::extension
