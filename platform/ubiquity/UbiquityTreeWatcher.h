#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>

#include "platform/foundation/Error.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

namespace platform {

// Watches a folder and every folder below it through the kernel's change
// events (folders made later are added as they appear), and calls `changed`
// on a thread of its own once a burst of events has been quiet for
// `quietSeconds` (or has lasted ten times that): however many events came,
// one call. Lock files of coordinated access (".<name>.lock") do not count.
// At most kMaxWatches folders are watched; past that, and when the kernel's
// queue overflows, a change is reported all the same. Stops when destroyed;
// `changed` is never called after that. A watcher made with `keepChanges`
// also keeps which paths changed, for takeChanges(). Not copyable.
class UbiquityTreeWatcher {
public:
    static constexpr size_t kMaxWatches = 200000;
    // Past this many changed paths between two takes, everything counts as
    // changed.
    static constexpr size_t kMaxKeptChanges = 4096;
    using Changes = std::optional<std::set<std::string>>;

    static std::unique_ptr<UbiquityTreeWatcher> watch(const std::filesystem::path& root, std::function<void()> changed,
                                                      double quietSeconds = 0.05, Error* error = nullptr,
                                                      bool keepChanges = false);
    ~UbiquityTreeWatcher();
    UbiquityTreeWatcher(const UbiquityTreeWatcher&) = delete;
    UbiquityTreeWatcher& operator=(const UbiquityTreeWatcher&) = delete;

    // Any thread: the paths (relative to the root, "/"-joined; a folder's path
    // stands for everything under it) that changed since the last take, or
    // nullopt when the watcher cannot say: before the first take, after the
    // kernel's queue overflowed, past the watch or kept-path limits, or when
    // made without `keepChanges`.
    Changes takeChanges();

private:
    UbiquityTreeWatcher(int inotify, int stop, std::function<void()> changed, double quietSeconds,
                        std::filesystem::path root, bool keepChanges);
    // Notes a change at `name` in the watched folder (empty: the folder).
    void noteChange(const std::filesystem::path& folder, const char* name);
    void noteEverything();
    void addTree(const std::filesystem::path& folder);
    void run();
    // Reads the pending events; answers whether one of them counts.
    bool drain();

    int inotify_;
    int stop_;
    std::function<void()> changed_;
    double quietSeconds_;
    std::unordered_map<int, std::filesystem::path> folders_;
    const std::string root_;
    const bool keepChanges_;
    Mutex changesMutex_;
    bool everything_ KESTRIN_GUARDED_BY(changesMutex_) = true;
    bool incomplete_ KESTRIN_GUARDED_BY(changesMutex_) = false;  // some folder is not watched
    std::set<std::string> changes_ KESTRIN_GUARDED_BY(changesMutex_);
    std::thread thread_;
};

}  // namespace platform
