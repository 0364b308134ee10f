#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Value.h"

namespace platform {
class UIViewController;
}

namespace kestrin {

// The services the shell calls at start-up, on the lifecycle and around the
// door whose own screens and managers come later. Each hook is named after
// the call it stands for and does nothing (or answers "nothing to do") until
// the service that owns it installs its own function. Main thread.
class ShellHooks {
public:
    static std::shared_ptr<ShellHooks> sharedInstance();
    // Tests start from the do-nothing hooks.
    static void resetSharedInstance();

    // Every slot by name, with whether a service has put its own function in
    // it in place of the do-nothing default (for a check of the start-up wiring).
    void forEachSlot(const std::function<void(const std::string& name, bool installed)>& visit) const;

    // ---- Start-up, in the order the application delegate calls them ----
    std::function<void()> initDefaultImageSearchEngine = [] {};
    std::function<void()> initDropBoxKey = [] {};
    std::function<void()> startActivityStatusManager = [] {};
    std::function<void()> downloadRemoteMessages = [] {};
    std::function<void()> setAppearanceDefaults = [] {};
    std::function<bool()> needToMoveCachedFilesToSharedContainer = [] { return false; };
    std::function<void()> moveCacheFilesToSharedContainer = [] {};
    std::function<void()> updateCategoriesLocalization = [] {};
    std::function<void()> startPasteboardManager = [] {};

    // ---- Activity tracker. No tracker can be paired yet: "none registered". ----
    std::function<bool()> isActivityTrackerRegistered = [] { return false; };
    std::function<bool()> isPairedActivityTrackerInRange = [] { return false; };
    std::function<void()> startBluetoothCentral = [] {};
    std::function<void()> stopBluetoothScanning = [] {};

    // ---- Pasteboard ----
    std::function<bool()> isClearPasswordOptionActivated = [] { return false; };
    std::function<void()> clearPasteBoardContentIfAny = [] {};

    // ---- Screens of other parts that the shell's screens open ----
    // The usage statistics screen, made anew; null until the settings bring it.
    std::function<std::shared_ptr<platform::UIViewController>()> makeStatisticsScreen = [] {
        return std::shared_ptr<platform::UIViewController>();
    };

    // ---- URLs and documents from other apps ----
    // The answer of a storage-account linking.
    std::function<void(const std::string& url)> handleDropboxAccountLinking = [](const std::string&) {};
    // The crash client's own authentication answer.
    std::function<void(const std::string& url)> handleCrashClientURL = [](const std::string&) {};
    // A document handed over: moved into the folder of files waiting for
    // import under the name given; answers whether it was moved.
    std::function<bool(const std::string& path, const std::string& name)> moveFileInPrepareForImport =
        [](const std::string&, const std::string&) { return false; };
    // A sharing link: calls the completion with whether it was one.
    std::function<void(const std::string& url, std::function<void(bool)>)> handleSharingLink =
        [](const std::string&, std::function<void(bool)> completion) {
            if (completion) completion(false);
        };

    // ---- Lifecycle ----
    // Writes the shared container that the action extension reads.
    std::function<void()> exportAllItemsDictionaryForExtension = [] {};
    std::function<void()> manageiCloudAvailabilityAndAccountChange = [] {};
    std::function<void(const std::string& passwordType, const std::string& deviceID)> setSharedPreferences =
        [](const std::string&, const std::string&) {};

    // ---- Door ----
    // Files handed to the app wait for import: shows the question on the
    // controller and answers YES; NO when nothing waits.
    std::function<bool(const std::shared_ptr<platform::UIViewController>&)> promptImportOfWaitingFiles =
        [](const std::shared_ptr<platform::UIViewController>&) { return false; };
    // A received sharing link waits: starts its import and answers YES.
    std::function<bool(const std::shared_ptr<platform::UIViewController>&)> importPendingSharingLink =
        [](const std::shared_ptr<platform::UIViewController>&) { return false; };
    std::function<void(const std::shared_ptr<platform::UIViewController>&)> promptStartUpMessages =
        [](const std::shared_ptr<platform::UIViewController>&) {};
    // The number of items whose thumbnail is missing.
    std::function<size_t()> countItemsMissingThumbnails = [] { return size_t{0}; };
    // Draws them, reporting progress from 0 to 1, then the success flag.
    std::function<void(std::function<void(double)> progress, std::function<void(bool)> completion)>
        generateMissingThumbnails = [](std::function<void(double)>, std::function<void(bool)> completion) {
            if (completion) completion(true);
        };
    std::function<void()> startAllSynchronizations = [] {};
    // Starts an automatic backup of the stores; answers NO while no backup
    // service has registered (the due backup is then only logged).
    std::function<bool()> startAutomaticBackup = [] { return false; };
    std::function<void()> hideActivityStatusTemporarily = [] {};
    std::function<void()> showActivityStatusBack = [] {};
};

}  // namespace kestrin
