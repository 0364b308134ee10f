#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {
class RunRecord;
}

namespace kestrin {

class ActivityTrackerLock;
class AwaitingServices;
class ExtensionHandOver;
class HandedOverFiles;
class MissingThumbnails;
class PasteboardClearing;
class StartUpMessages;
class StartUpServices;
class Vault;

// The services the shell's objects are handed when they are made: the
// composition root makes one set at launch and gives it to the application
// delegate, which passes it on to the door, the lock timers and the URL
// router; a test hands over its own. Copies share the same services.
struct ShellDependencies {
    std::shared_ptr<StartUpServices> startUp;
    std::shared_ptr<PasteboardClearing> pasteboard;
    std::shared_ptr<ActivityTrackerLock> activityTracker;
    std::shared_ptr<MissingThumbnails> thumbnails;
    std::shared_ptr<ExtensionHandOver> extension;
    std::shared_ptr<HandedOverFiles> handedOverFiles;
    std::shared_ptr<StartUpMessages> startUpMessages;
    std::shared_ptr<AwaitingServices> awaiting;
    // The record of this run of the app, made by its entry point before it
    // writes anything; without one (tests), every start sweeps the leftovers
    // of earlier runs.
    std::shared_ptr<platform::RunRecord> runRecord;
    // The app's vault, made once by the composition root; a test's services
    // may come without one.
    std::shared_ptr<Vault> vault;

    // Every service by name, then every slot of the awaiting ones, with
    // whether it is there (for a check of the start-up wiring).
    void forEachSlot(const std::function<void(const std::string& name, bool installed)>& visit) const;
};

}  // namespace kestrin
