/*
 * Syncs queued files on helper threads and reports which succeeded. A helper takes a path queued
 * by add, and finish lets the queue drain before it returns the synced paths. Stopping is final:
 * later adds are dropped.
 */
#include "platform/foundation/BackgroundFileSync.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/UniqueMutexLock.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace platform {

BackgroundFileSync::BackgroundFileSync(std::size_t threads) {
    for (std::size_t t = 0; t < threads; ++t) helpers_.emplace_back([this] { work(); });
}

BackgroundFileSync::~BackgroundFileSync() {
    {
        MutexLock lock(mutex_);
        // Files not yet taken are given up, so destruction waits only for syncs under way.
        queue_.clear();
    }
    finish();
}

void BackgroundFileSync::add(const std::filesystem::path& file) {
    {
        MutexLock lock(mutex_);
        if (stopping_) return;
        queue_.push_back(file);
    }
    changed_.notify_one();
}

std::unordered_set<std::string> BackgroundFileSync::finish() {
    {
        MutexLock lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // The mutex must be free during the join, since helpers lock it to take files and record
    // results.
    helpers_.clear();  // joined here, once the queue is empty
    MutexLock lock(mutex_);
    auto synced = std::move(synced_);
    synced_.clear();
    return synced;
}

void BackgroundFileSync::work() {
    UniqueMutexLock lock(mutex_);
    for (;;) {
        lock.wait(changed_, [this]() KESTRIN_REQUIRES(mutex_) { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, and nothing left
        std::filesystem::path file = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        bool done = false;
        if (fd >= 0) {
            done = ::fsync(fd) == 0;
            // The descriptor is closed even after a failed fsync. Either failure leaves the file
            // out of the set, so AtomicWriteBatch::commit syncs it itself.
            done = ::close(fd) == 0 && done;
        }
        lock.lock();
        if (done) synced_.insert(file.native());
    }
}

}  // namespace platform
