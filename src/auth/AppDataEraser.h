#pragma once

#include <functional>

namespace kestrin {

// The auto-destruction's wipe: every store with its files, the private
// documents (key files, break-in records), the caches and the standard
// defaults (through the store registry), then the app's keychain items (the
// Touch ID items, the security-question entries, the legacy credentials), the
// app-group "data" file and the shared defaults. Everything is attempted even
// when one part fails. Main thread.
class AppDataEraser {
public:
    static constexpr const char* kLegacyKeychainService = "Kestrin.Ipad.Security";
    static constexpr const char* kSharedDataFileName = "data";

    // Starts the wipe; `completion` runs once, when everything was attempted,
    // with YES only when all of it was removed.
    static void eraseAllWithCompletion(std::function<void(bool)> completion);
};

}  // namespace kestrin
