#pragma once

#include <memory>
#include <vector>

namespace platform {
class NotificationObserver;
}

namespace kestrin {

// Keeps the extension's shared file in step with the vault between trips to
// the background: it writes the file again when the vault locks
// ("applicationDidLock") and when a category's protection changes
// ("CategoryProtectionChanged"), once the first launch has finished (user
// default "isNotFirstLaunch"). The app delegate holds one for the life of the
// app; destroying it stops the observation. Notifications are handled on the
// posting thread, which is the main thread for both.
class ExtensionSharedFileRefresher {
public:

    ExtensionSharedFileRefresher();
    ExtensionSharedFileRefresher(const ExtensionSharedFileRefresher&) = delete;
    ExtensionSharedFileRefresher& operator=(const ExtensionSharedFileRefresher&) = delete;

    // Exports when the first launch has finished; answers whether it wrote
    // (or removed) the file. A failed export is reported, never thrown.
    static bool refreshIfInstalled();

private:
    std::vector<std::shared_ptr<platform::NotificationObserver>> observers_;
};

}  // namespace kestrin
