/*
 * Turns the kernel's inotify events for a folder tree into one debounced callback. watch() opens
 * the descriptors and registers the tree before it starts the thread, so folders_ needs no lock:
 * from then on run() and what it calls are alone in touching it. run() sleeps in poll, drain()
 * records what happened and adds watches for new folders, and the callback fires once the burst
 * settles. changesMutex_ guards the kept paths, which takeChanges() may collect from another
 * thread.
 */
#include "platform/ubiquity/UbiquityTreeWatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/foundation/MutexLock.h"
#include "platform/foundation/NSFileManager.h"

namespace platform {
namespace {

// A written file counts when it is closed, not at each write. IN_ONLYDIR and IN_DONT_FOLLOW make
// the add fail for plain files and symbolic links.
constexpr uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB |
                             IN_DELETE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;

// More than six characters means that at least one stands between the dot and the suffix:
// ".a.lock" (7) matches, "..lock" (6) does not.
bool isLockFileName(const char* name) {
    const size_t length = std::strlen(name);
    return length > 6 && name[0] == '.' && std::strcmp(name + length - 5, ".lock") == 0;
}

}  // namespace

std::unique_ptr<UbiquityTreeWatcher> UbiquityTreeWatcher::watch(const std::filesystem::path& root,
                                                                std::function<void()> changed, double quietSeconds,
                                                                Error* error, bool keepChanges) {
    const int inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify < 0) {
        fail(error, NSFileManager::posixError(errno, root));
        return nullptr;
    }
    const int stop = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (stop < 0) {
        fail(error, NSFileManager::posixError(errno, root));
        ::close(inotify);
        return nullptr;
    }
    std::unique_ptr<UbiquityTreeWatcher> watcher(
        new UbiquityTreeWatcher(inotify, stop, std::move(changed), quietSeconds, root, keepChanges));
    watcher->addTree(root);
    if (watcher->folders_.empty()) {
        fail(error, NSFileManager::posixError(ENOENT, root));
        return nullptr;
    }
    watcher->thread_ = std::thread([raw = watcher.get()] { raw->run(); });
    return watcher;
}

UbiquityTreeWatcher::UbiquityTreeWatcher(int inotify, int stop, std::function<void()> changed, double quietSeconds,
                                         std::filesystem::path root, bool keepChanges)
    : inotify_(inotify),
      stop_(stop),
      changed_(std::move(changed)),
      quietSeconds_(quietSeconds),
      root_(root.string()),
      keepChanges_(keepChanges) {}

UbiquityTreeWatcher::Changes UbiquityTreeWatcher::takeChanges() {
    MutexLock lock(changesMutex_);
    // incomplete_ is never reset, so past the watch limit every take answers nullopt; everything_
    // lasts for one take only.
    if (!keepChanges_ || everything_ || incomplete_) {
        everything_ = false;
        changes_.clear();
        return std::nullopt;
    }
    return std::exchange(changes_, {});
}

void UbiquityTreeWatcher::noteEverything() {
    MutexLock lock(changesMutex_);
    everything_ = true;
    changes_.clear();
}

void UbiquityTreeWatcher::noteChange(const std::filesystem::path& folder, const char* name) {
    if (!keepChanges_) return;
    const std::string& full = folder.native();
    std::string relative;
    // With root "/a/b", folder "/a/b/c" and name "d" give "c/d". The test for '/' keeps "/a/bc"
    // from passing as a folder below the root.
    if (full.size() > root_.size() && full.compare(0, root_.size(), root_) == 0 && full[root_.size()] == '/')
        relative = full.substr(root_.size() + 1);
    else if (full != root_)
        return noteEverything();
    if (*name) relative += (relative.empty() ? "" : "/") + std::string(name);
    MutexLock lock(changesMutex_);
    if (everything_) return;
    changes_.insert(std::move(relative));
    if (changes_.size() > kMaxKeptChanges) {
        everything_ = true;
        changes_.clear();
    }
}

UbiquityTreeWatcher::~UbiquityTreeWatcher() {
    const uint64_t one = 1;
    if (::write(stop_, &one, sizeof one) < 0) {
        // The thread also ends when the descriptors go; nothing else to do.
    }
    // Joined before the descriptors close, so the thread never polls a closed one. A thread cannot
    // join itself, so the watcher must not be destroyed from inside `changed`.
    if (thread_.joinable()) thread_.join();
    ::close(inotify_);
    ::close(stop_);
}

void UbiquityTreeWatcher::addTree(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> pending{folder};
    while (!pending.empty()) {
        if (folders_.size() >= kMaxWatches) {
            MutexLock lock(changesMutex_);
            incomplete_ = true;
            break;
        }
        const auto current = std::move(pending.back());
        pending.pop_back();
        // Watched before it is listed, so a subfolder made in between shows up as an event, in the
        // listing or in both. Adding a folder twice does no harm: inotify answers the same
        // descriptor, and a folder moved within the tree gets its new path that way.
        const int descriptor = ::inotify_add_watch(inotify_, current.c_str(), kEvents);
        if (descriptor < 0) continue;
        folders_[descriptor] = current;
        std::error_code code;
        for (std::filesystem::directory_iterator it(current, code), end; !code && it != end; it.increment(code))
            if (it->is_directory(code) && !it->is_symlink(code)) pending.push_back(it->path());
    }
}

bool UbiquityTreeWatcher::drain() {
    alignas(struct inotify_event) char buffer[64 * 1024];
    bool counts = false;
    for (;;) {
        const ssize_t length = ::read(inotify_, buffer, sizeof buffer);
        if (length <= 0) return counts;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                noteEverything();
                counts = true;
                continue;
            }
            // The kernel has dropped this watch, for instance because the folder is gone; erasing
            // it also frees a place under kMaxWatches.
            if (event->mask & IN_IGNORED) {
                folders_.erase(event->wd);
                continue;
            }
            const char* name = event->len ? event->name : "";
            if (event->len && isLockFileName(name)) continue;
            counts = true;
            const auto folder = folders_.find(event->wd);
            if (folder == folders_.end()) {
                noteEverything();
                continue;
            }
            noteChange(folder->second, name);
            if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO))) addTree(folder->second / name);
        }
    }
}

void UbiquityTreeWatcher::run() {
    using Clock = std::chrono::steady_clock;
    const auto quiet = std::chrono::duration<double>(quietSeconds_);
    bool pending = false;
    Clock::time_point burstStart{}, lastEvent{};
    for (;;) {
        int timeout = -1;
        if (pending) {
            const auto now = Clock::now();
            // With 0.05 s of quiet, events every 40 ms keep moving the first limit, but the second
            // ends the burst 0.5 s after its start. The extra millisecond makes up for the
            // truncating cast: 0.4 ms left waits 1 ms instead of spinning at 0.
            const auto due = std::min(lastEvent + quiet, burstStart + 10 * quiet);
            timeout = due <= now ? 0 : static_cast<int>(std::chrono::duration<double, std::milli>(due - now).count()) + 1;
        }
        struct pollfd descriptors[2] = {{inotify_, POLLIN, 0}, {stop_, POLLIN, 0}};
        const int ready = ::poll(descriptors, 2, timeout);
        if (ready < 0 && errno != EINTR) return;
        // Checked before draining, so stopping drops a burst that is still pending.
        if (descriptors[1].revents) return;
        if (ready > 0 && (descriptors[0].revents & POLLIN) && drain()) {
            lastEvent = Clock::now();
            if (!pending) burstStart = lastEvent;
            pending = true;
        }
        if (!pending) continue;
        const auto now = Clock::now();
        if (now >= lastEvent + quiet || now >= burstStart + 10 * quiet) {
            // Events that come during the callback wait in the kernel's queue and start a new
            // burst.
            pending = false;
            changed_();
        }
    }
}

}  // namespace platform
