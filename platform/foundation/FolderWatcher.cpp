#include "platform/foundation/FolderWatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/foundation/RunLoopScheduler.h"

namespace platform {

namespace {

constexpr uint32_t kContentEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                                    IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// A file descriptor closed when dropped.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

Error posixError(int code, const std::string& what) {
    return Error::withDescription(NSPOSIXErrorDomain, code, what + ": " + std::strerror(code));
}

}  // namespace

// What the reader thread and the queued deliveries share with the watcher.
struct FolderWatcher::Shared {
    Descriptor inotify;
    Descriptor wake;  // written once to end the reader thread
    RunLoopScheduler scheduler;
    std::weak_ptr<FolderWatcherDelegate> delegate;
    FolderWatcher* owner = nullptr;  // valid while watching; the loop thread only
    std::atomic<bool> stopped{false};
    std::atomic<bool> deliveryQueued{false};
    std::thread reader;
    int watch = -1;  // the folder's watch on `inotify`

    Shared(int inotifyFd, int wakeFd) : inotify(inotifyFd), wake(wakeFd) {}
    // The watch goes before the descriptor: closing it with a watch still on
    // waits for the kernel to release the watch (several milliseconds, which
    // a process that ends right after pays in full). Closing it waits for
    // the release of a watch removed a moment before too, but not for one
    // removed when the watcher was stopped some time earlier.
    ~Shared() { removeWatch(); }
    void removeWatch() {
        if (watch >= 0) ::inotify_rm_watch(inotify.get(), watch);
        watch = -1;
    }
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;
};

FolderWatcher::FolderWatcher(std::filesystem::path path) : path_(std::move(path)) {}

std::shared_ptr<FolderWatcher> FolderWatcher::watchFolder(const std::filesystem::path& path,
                                                          const std::weak_ptr<FolderWatcherDelegate>& delegate,
                                                          Error* error) {
    RunLoopScheduler scheduler = currentRunLoopScheduler();
    if (!scheduler) {
        fail(error, Error::withDescription(NSCocoaErrorDomain, 0, "The calling thread runs no loop to deliver on"));
        return nullptr;
    }
    const int inotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotifyFd < 0) {
        fail(error, posixError(errno, "Cannot watch folders"));
        return nullptr;
    }
    const int wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    auto shared = std::make_shared<Shared>(inotifyFd, wakeFd);
    if (wakeFd < 0) {
        fail(error, posixError(errno, "Cannot watch folders"));
        return nullptr;
    }
    shared->watch = ::inotify_add_watch(inotifyFd, path.c_str(), kContentEvents);
    if (shared->watch < 0) {
        fail(error, posixError(errno, "Cannot watch " + path.string()));
        return nullptr;
    }
    shared->scheduler = std::move(scheduler);
    shared->delegate = delegate;

    std::shared_ptr<FolderWatcher> watcher(new FolderWatcher(path));  // private constructor
    shared->owner = watcher.get();
    watcher->shared_ = shared;

    std::weak_ptr<Shared> weak = shared;
    Shared* raw = shared.get();  // outlives the thread: joined in stop()
    shared->reader = std::thread([raw, weak] {
        alignas(inotify_event) char buffer[4096];
        pollfd fds[2] = {{raw->inotify.get(), POLLIN, 0}, {raw->wake.get(), POLLIN, 0}};
        while (!raw->stopped.load()) {
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (fds[1].revents) return;
            bool changed = false;
            while (::read(raw->inotify.get(), buffer, sizeof buffer) > 0) changed = true;
            if (!changed || raw->stopped.load()) continue;
            // One queued delivery at a time: later events fold into it.
            if (!raw->deliveryQueued.exchange(true)) raw->scheduler([weak] { deliver(weak); });
        }
    });
    return watcher;
}

void FolderWatcher::deliver(const std::weak_ptr<Shared>& weak) {
    auto shared = weak.lock();
    if (!shared) return;
    shared->deliveryQueued.store(false);
    if (shared->stopped.load() || !shared->owner) return;
    if (auto delegate = shared->delegate.lock()) delegate->folderDidChange(*shared->owner);
}

FolderWatcher::~FolderWatcher() { stop(); }

void FolderWatcher::stop() {
    if (!shared_ || shared_->stopped.exchange(true)) return;
    shared_->owner = nullptr;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(shared_->wake.get(), &one, sizeof one);
    if (shared_->reader.joinable()) shared_->reader.join();
    shared_->removeWatch();
}

bool FolderWatcher::isWatching() const { return shared_ && !shared_->stopped.load(); }

}  // namespace platform
