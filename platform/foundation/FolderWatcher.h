#pragma once

#include <filesystem>
#include <memory>

#include "platform/foundation/Error.h"

namespace platform {

class FolderWatcher;

// Told when the content of a watched folder changed (an entry added, removed,
// renamed or rewritten), on the run loop of the thread that made the watcher.
class FolderWatcherDelegate {
public:
    virtual ~FolderWatcherDelegate() = default;
    virtual void folderDidChange(FolderWatcher& watcher) = 0;
};

// Watches one folder (not its subfolders) through the kernel's change events.
// Changes that arrive while a delivery is still queued are folded into it, so
// a burst of changes gives one or a few calls, never one per event. The
// delegate is held weakly; nothing is delivered after the watcher is stopped
// or destroyed. Made, stopped and destroyed on the thread whose loop it
// delivers on. Not copyable.
class FolderWatcher {
public:
    // Starts watching `path` for `delegate`, delivering on the calling
    // thread's run loop (see RunLoopScheduler). Empty with the error when the
    // thread runs no loop, the folder cannot be watched (missing, not a
    // folder) or the kernel refuses another watch.
    static std::shared_ptr<FolderWatcher> watchFolder(const std::filesystem::path& path,
                                                      const std::weak_ptr<FolderWatcherDelegate>& delegate,
                                                      Error* error = nullptr);
    ~FolderWatcher();
    FolderWatcher(const FolderWatcher&) = delete;
    FolderWatcher& operator=(const FolderWatcher&) = delete;

    // The folder watched, as given.
    const std::filesystem::path& path() const { return path_; }
    // Ends the watch (the kernel lets go of it in the background; the
    // descriptor is closed when the watcher goes); queued deliveries are
    // dropped. Idempotent.
    void stop();
    bool isWatching() const;

private:
    struct Shared;
    explicit FolderWatcher(std::filesystem::path path);
    // Runs on the watcher's loop thread: calls the delegate unless stopped.
    static void deliver(const std::weak_ptr<Shared>& weak);

    std::filesystem::path path_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace platform
