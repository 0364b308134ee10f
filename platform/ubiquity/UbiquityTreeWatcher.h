#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>

#include "platform/foundation/Error.h"

namespace platform {

// Watches a folder and every folder below it through the kernel's change
// events (folders made later are added as they appear), and calls `changed`
// on a thread of its own once a burst of events has been quiet for
// `quietSeconds` (or has lasted ten times that): however many events came,
// one call. Lock files of coordinated access (".<name>.lock") do not count.
// At most kMaxWatches folders are watched; past that, and when the kernel's
// queue overflows, a change is reported all the same. Stops when destroyed;
// `changed` is never called after that. Not copyable.
class UbiquityTreeWatcher {
public:
    static constexpr size_t kMaxWatches = 200000;

    static std::unique_ptr<UbiquityTreeWatcher> watch(const std::filesystem::path& root, std::function<void()> changed,
                                                      double quietSeconds = 0.05, Error* error = nullptr);
    ~UbiquityTreeWatcher();
    UbiquityTreeWatcher(const UbiquityTreeWatcher&) = delete;
    UbiquityTreeWatcher& operator=(const UbiquityTreeWatcher&) = delete;

private:
    UbiquityTreeWatcher(int inotify, int stop, std::function<void()> changed, double quietSeconds);
    void addTree(const std::filesystem::path& folder);
    void run();
    // Reads the pending events; answers whether one of them counts.
    bool drain();

    int inotify_;
    int stop_;
    std::function<void()> changed_;
    double quietSeconds_;
    std::unordered_map<int, std::filesystem::path> folders_;
    std::thread thread_;
};

}  // namespace platform
