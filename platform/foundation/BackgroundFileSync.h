#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

namespace platform {

// Syncs files on a few helper threads as they are handed over, so that their
// waits on the disk pass while the caller goes on producing more. Only a head
// start: finish says which files were synced; whoever needs a file durable
// syncs it again when it is not listed (a failed sync is not listed).
// Dropped without finish, it syncs no file not yet started.
class BackgroundFileSync {
public:
    explicit BackgroundFileSync(std::size_t threads);
    ~BackgroundFileSync();
    BackgroundFileSync(const BackgroundFileSync&) = delete;
    BackgroundFileSync& operator=(const BackgroundFileSync&) = delete;

    // A complete, closed file to sync.
    void add(const std::filesystem::path& file);
    // Waits until every file handed over was synced or failed, stops the
    // helpers (later files are not taken) and gives the files synced, by
    // their native path.
    std::unordered_set<std::string> finish();

private:
    void work();

    Mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::filesystem::path> queue_ KESTRIN_GUARDED_BY(mutex_);
    std::unordered_set<std::string> synced_ KESTRIN_GUARDED_BY(mutex_);
    bool stopping_ KESTRIN_GUARDED_BY(mutex_) = false;
    std::vector<std::jthread> helpers_;
};

}  // namespace platform
