#pragma once

#include <memory>
#include <string>

namespace kestrin {

// What the action extension reads from the shared container: the items,
// written when the app leaves, and the passcode type and device of the
// vault, written when the door learns them; with each of these the app's
// auto-destruction switch, by which the extension bounds its wrong codes.
// And the moment the main vault was opened, which lifts the extension's
// lock-out of wrong codes. Main thread.
class ExtensionHandOver {
public:
    virtual ~ExtensionHandOver() = default;

    virtual void exportAllItemsDictionaryForExtension() = 0;
    virtual void setSharedPreferences(const std::string& passwordType, const std::string& deviceID) = 0;
    // The main vault was opened with its passcode or a fingerprint (not the decoy code).
    virtual void mainVaultDidUnlock() = 0;

    // The app's own: the shared group and preferences managers.
    static std::shared_ptr<ExtensionHandOver> makeForApp();
};

}  // namespace kestrin
