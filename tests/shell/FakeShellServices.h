/*
 * Stands in for seven of the shell's service interfaces with a single object, so that a test can
 * script the answers and read back what was called. Each override goes through `record`, which
 * first appends the function's name to `calls` and then runs the matching entry of `slots`.
 * Because every service shares the one list, `calls` also shows the order of calls across
 * different services. A test replaces the slots it cares about and passes the result of
 * `dependencies` to the objects under test.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/ActivityTrackerLock.h"
#include "shell/AwaitingServices.h"
#include "shell/ExtensionHandOver.h"
#include "shell/HandedOverFiles.h"
#include "shell/MissingThumbnails.h"
#include "shell/PasteboardClearing.h"
#include "shell/ShellDependencies.h"
#include "shell/StartUpMessages.h"
#include "shell/StartUpServices.h"

namespace kestrin::test {

// Every service the shell is handed, as a test wants it: each call is
// recorded by name in `calls`, then answered by the function of the same
// name in `slots`, which does nothing (no tracker, nothing waiting, no
// thumbnail missing) until the test puts its own there. The awaiting
// services are the app's do-nothing slots. Main thread.
class FakeShellServices final : public StartUpServices,
                                public PasteboardClearing,
                                public ActivityTrackerLock,
                                public MissingThumbnails,
                                public ExtensionHandOver,
                                public HandedOverFiles,
                                public StartUpMessages,
                                public std::enable_shared_from_this<FakeShellServices> {
public:
    using Screen = std::shared_ptr<platform::UIViewController>;

    // Kept in call order and with repeats: a function called twice appears twice. Nothing in this
    // class empties it, so a test that wants only the later calls has to clear it first.
    std::vector<std::string> calls;

    // Records the call, then answers with the slot.
    template <typename Function, typename... Args>
    auto record(const char* name, const Function& slot, Args&&... args) {
        // The name goes in before the slot runs. If a slot causes another call on this object, the
        // outer name therefore comes first in the list, followed by the inner one.
        calls.emplace_back(name);
        // The return type is deduced from the slot. Returning a void expression is allowed, so
        // this one template serves the slots that answer nothing as well as those that give a bool
        // or a count.
        return slot(std::forward<Args>(args)...);
    }

    // Every member starts with a callable, so a test sets only what it needs. Assigning nullptr to
    // one does not bring back the default: calling an empty std::function throws
    // std::bad_function_call.
    struct Slots {
        std::function<void()> initDefaultImageSearchEngine = [] {};
        std::function<void()> downloadRemoteMessages = [] {};
        std::function<void()> setAppearanceDefaults = [] {};
        std::function<bool()> needToMoveCachedFilesToSharedContainer = [] { return false; };
        std::function<void()> moveCacheFilesToSharedContainer = [] {};
        std::function<void()> updateCategoriesLocalization = [] {};
        std::function<void()> startPasteboardManager = [] {};
        std::function<bool()> isClearPasswordOptionActivated = [] { return false; };
        std::function<void()> clearPasteBoardContentIfAny = [] {};
        std::function<bool()> isActivityTrackerRegistered = [] { return false; };
        std::function<bool()> isPairedActivityTrackerInRange = [] { return false; };
        std::function<void()> startBluetoothCentral = [] {};
        std::function<void()> stopBluetoothScanning = [] {};
        std::function<size_t()> countItemsMissingThumbnails = [] { return size_t{0}; };
        // The default ignores the progress function and reports success before the call returns.
        // To look at the shell while the work is still going on, put in a slot that keeps the
        // completion and calls it later.
        std::function<void(std::function<void(double)>, std::function<void(bool)>)> generateMissingThumbnails =
            [](std::function<void(double)>, std::function<void(bool)> completion) {
                // The caller may pass no completion, and calling an empty std::function would
                // throw.
                if (completion) completion(true);
            };
        std::function<void()> exportAllItemsDictionaryForExtension = [] {};
        std::function<void()> mainVaultDidUnlock = [] {};
        std::function<void(const std::string&, const std::string&)> setSharedPreferences =
            [](const std::string&, const std::string&) {};
        std::function<bool(const std::string&, const std::string&)> moveFileInPrepareForImport =
            [](const std::string&, const std::string&) { return false; };
        // True means that something was offered. With the default false the shell can go on to the
        // next thing waiting: the first-launch tests see a sharing link imported after this slot
        // answered false.
        std::function<bool(const Screen&)> promptImportOfWaitingFiles = [](const Screen&) { return false; };
        // The second argument is the action that carries out the restore. The default drops it
        // without calling it; a test can store it and run it later in place of the user's consent.
        std::function<bool(const Screen&, std::function<void()>)> promptRestoreOfWaitingBackup =
            [](const Screen&, std::function<void()>) { return false; };
        std::function<void(const Screen&)> promptStartUpMessages = [](const Screen&) {};
    };

    Slots slots;
    // Calls to these services do not appear in `calls`, since they do not pass through `record`. A
    // test that needs them noted does so in the function it assigns.
    std::shared_ptr<AwaitingServices> awaiting = std::make_shared<AwaitingServices>();

    // The set to hand to the shell's objects: every service is this one.
    ShellDependencies dependencies() {
        // Needs the object to be owned by a shared_ptr already, so create it with
        // std::make_shared; on a plain local object shared_from_this throws std::bad_weak_ptr. The
        // pointers handed out share that ownership and keep the object alive.
        auto self = shared_from_this();
        // The values are matched by position: seven times this object under its different
        // interfaces, then the awaiting services, then two null entries. A change in the order of
        // the members of ShellDependencies has to be followed here.
        return {self, self, self, self, self, self, self, awaiting, nullptr, nullptr};
    }

    // Here and in the overrides below, the text and the slot have to name the same function. The
    // compiler cannot check the text, and a mismatch would put a wrong name in `calls` while the
    // right slot still ran.
    void initDefaultImageSearchEngine() override { record("initDefaultImageSearchEngine", slots.initDefaultImageSearchEngine); }
    void downloadRemoteMessages() override { record("downloadRemoteMessages", slots.downloadRemoteMessages); }
    void setAppearanceDefaults() override { record("setAppearanceDefaults", slots.setAppearanceDefaults); }
    bool needToMoveCachedFilesToSharedContainer() override {
        return record("needToMoveCachedFilesToSharedContainer", slots.needToMoveCachedFilesToSharedContainer);
    }
    void moveCacheFilesToSharedContainer() override {
        record("moveCacheFilesToSharedContainer", slots.moveCacheFilesToSharedContainer);
    }
    void updateCategoriesLocalization() override { record("updateCategoriesLocalization", slots.updateCategoriesLocalization); }
    void startPasteboardManager() override { record("startPasteboardManager", slots.startPasteboardManager); }
    bool isClearPasswordOptionActivated() override {
        return record("isClearPasswordOptionActivated", slots.isClearPasswordOptionActivated);
    }
    void clearPasteBoardContentIfAny() override { record("clearPasteBoardContentIfAny", slots.clearPasteBoardContentIfAny); }
    bool isActivityTrackerRegistered() override {
        return record("isActivityTrackerRegistered", slots.isActivityTrackerRegistered);
    }
    bool isPairedActivityTrackerInRange() override {
        return record("isPairedActivityTrackerInRange", slots.isPairedActivityTrackerInRange);
    }
    void startBluetoothCentral() override { record("startBluetoothCentral", slots.startBluetoothCentral); }
    void stopBluetoothScanning() override { record("stopBluetoothScanning", slots.stopBluetoothScanning); }
    size_t countItemsMissingThumbnails() override {
        return record("countItemsMissingThumbnails", slots.countItemsMissingThumbnails);
    }
    void generateMissingThumbnails(std::function<void(double)> progress, std::function<void(bool)> completion) override {
        // Both functions are moved through `record` into the slot, which then owns them and may
        // keep them after this call has returned.
        record("generateMissingThumbnails", slots.generateMissingThumbnails, std::move(progress), std::move(completion));
    }
    void exportAllItemsDictionaryForExtension() override {
        record("exportAllItemsDictionaryForExtension", slots.exportAllItemsDictionaryForExtension);
    }
    void setSharedPreferences(const std::string& passwordType, const std::string& deviceID) override {
        record("setSharedPreferences", slots.setSharedPreferences, passwordType, deviceID);
    }
    void mainVaultDidUnlock() override { record("mainVaultDidUnlock", slots.mainVaultDidUnlock); }
    bool moveFileInPrepareForImport(const std::string& path, const std::string& name) override {
        return record("moveFileInPrepareForImport", slots.moveFileInPrepareForImport, path, name);
    }
    bool promptImportOfWaitingFiles(const Screen& controller) override {
        return record("promptImportOfWaitingFiles", slots.promptImportOfWaitingFiles, controller);
    }
    bool promptRestoreOfWaitingBackup(const Screen& controller, std::function<void()> restore) override {
        return record("promptRestoreOfWaitingBackup", slots.promptRestoreOfWaitingBackup, controller, std::move(restore));
    }
    void promptStartUpMessages(const Screen& controller) override {
        record("promptStartUpMessages", slots.promptStartUpMessages, controller);
    }

};

}  // namespace kestrin::test
