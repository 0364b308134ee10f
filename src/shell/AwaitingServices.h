#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {
class UIViewController;
}

namespace kestrin {

// The calls of the shell whose services come later: the storage account,
// cloud synchronisation and its status bar, item sharing and the crash
// client. Each slot does nothing (or answers "nothing to do") until the
// service that owns it puts its own function in it. One set is owned by the
// composition root and handed to the shell's objects. Main thread.
class AwaitingServices {
public:
    // Every slot by name, with whether a service has put its own function in
    // it in place of the do-nothing default (for a check of the start-up wiring).
    void forEachSlot(const std::function<void(const std::string& name, bool installed)>& visit) const;

    // ---- Start-up ----
    std::function<void()> initDropBoxKey = [] {};
    std::function<void()> startActivityStatusManager = [] {};

    // ---- URLs from other apps ----
    // The answer of a storage-account linking.
    std::function<void(const std::string& url)> handleDropboxAccountLinking = [](const std::string&) {};
    // The crash client's own authentication answer.
    std::function<void(const std::string& url)> handleCrashClientURL = [](const std::string&) {};
    // A sharing link: calls the completion with whether it was one.
    std::function<void(const std::string& url, std::function<void(bool)>)> handleSharingLink =
        [](const std::string&, std::function<void(bool)> completion) {
            if (completion) completion(false);
        };

    // ---- Lifecycle ----
    std::function<void()> manageiCloudAvailabilityAndAccountChange = [] {};

    // ---- Door ----
    // A received sharing link waits: starts its import and answers YES.
    std::function<bool(const std::shared_ptr<platform::UIViewController>&)> importPendingSharingLink =
        [](const std::shared_ptr<platform::UIViewController>&) { return false; };
    std::function<void()> startAllSynchronizations = [] {};
    std::function<void()> hideActivityStatusTemporarily = [] {};
    std::function<void()> showActivityStatusBack = [] {};
};

}  // namespace kestrin
