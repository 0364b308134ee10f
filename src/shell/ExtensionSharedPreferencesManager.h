#pragma once

#include <optional>
#include <string>

namespace kestrin {

// The user defaults that the app shares with its action extension: a suite
// named by the app-group identifier, under the keys of ExtensionSharedNames.h.
// The app writes them, the extension only reads them. Every setter stores the
// value and writes the suite to disk at once. Thread-safe (the defaults are).
class ExtensionSharedPreferencesManager {
public:
    ExtensionSharedPreferencesManager() = delete;

    // The main passcode's type; nullopt when none is stored or it is not a text.
    static std::optional<std::string> sharedPreferencePasswordType();
    // Stores the type; nullopt removes it.
    static void setSharedPreferencePasswordType(const std::optional<std::string>& passwordType);
    // This device's identifier; nullopt when none is stored.
    static std::optional<std::string> sharedPreferenceDeviceID();
    static void setSharedPreferenceDeviceID(const std::optional<std::string>& deviceID);
    // The current category's background image name, kExtensionDefaultBackground
    // when missing or empty.
    static std::string sharedPreferenceLastBackground();
    static void setSharedPreferenceLastBackground(const std::optional<std::string>& imageName);
    // Whether the app erases its data after too many wrong passcodes.
    static bool sharedPreferenceAutoDestruction();
    static void setSharedPreferenceAutoDestruction(bool on);
};

}  // namespace kestrin
