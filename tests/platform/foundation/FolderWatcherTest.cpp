/*
 * Runs FolderWatcher on real folders and checks when, where and how often its delegate is called,
 * and what it releases when it ends. A watcher posts its deliveries to the scheduler installed for
 * the thread that makes it; here that is a TestLoop, which only queues them. Recorder is therefore
 * called when the test runs the queue, and a test can stop or drop a watcher while a delivery
 * still waits. The scheduler has to be installed before watchFolder(), which refuses a thread
 * without one.
 */
#include "platform/foundation/FolderWatcher.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/RunLoopScheduler.h"
#include "tests/support/TestDevice.h"

namespace fs = std::filesystem;
using platform::FolderWatcher;
using platform::FolderWatcherDelegate;

namespace {

// A run loop of the test's own: work queued from any thread, run on the
// thread that calls runUntil().
class TestLoop {
public:
    // The returned function keeps a pointer to this loop, so the loop has to outlive every use of
    // it. It may be called from any thread.
    platform::RunLoopScheduler scheduler() {
        return [this](platform::RunLoopWork work) {
            {
                std::lock_guard lock(mutex_);
                queue_.push_back(std::move(work));
                // Counts arrivals and is not lowered when work runs, so waitForQueued() also
                // succeeds for work that has already been taken out.
                ++queued_;
            }
            // Notified after the lock is released, so the woken thread need not wait for it.
            wake_.notify_all();
        };
    }
    // Runs queued work until `done` holds or five seconds pass.
    bool runUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // `done` is evaluated on the calling thread without the mutex, which suits state that only
        // the queued work changes.
        while (!done()) {
            std::unique_lock lock(mutex_);
            // One deadline covers all the waits. Work that is already queued still runs after it,
            // because the wait succeeds whenever the queue is not empty.
            if (!wake_.wait_until(lock, deadline, [&] { return !queue_.empty(); })) return done();
            auto work = std::move(queue_.front());
            queue_.pop_front();
            // The work runs unlocked because it may post to this same loop, and the mutex is not
            // recursive.
            lock.unlock();
            work();
        }
        return true;
    }
    // Waits, without running anything, until something was queued.
    bool waitForQueued() {
        std::unique_lock lock(mutex_);
        return wake_.wait_for(lock, std::chrono::seconds(5), [&] { return queued_ > 0; });
    }
    // Empties the queue without waiting for more. Work posted by the work being run is also taken,
    // since the queue is tested again under the lock each time.
    void runAll() {
        std::unique_lock lock(mutex_);
        while (!queue_.empty()) {
            auto work = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            work();
            lock.lock();
        }
    }

private:
    // Guards queue_ and queued_, which the posting threads and the running thread share.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<platform::RunLoopWork> queue_;
    int queued_ = 0;
};

// Keeps its notes without a lock: the calls are expected on the thread that runs the loop, and a
// test reads them on that thread or after joining it.
class Recorder : public FolderWatcherDelegate {
public:
    void folderDidChange(FolderWatcher& watcher) override {
        ++calls;
        threads.push_back(std::this_thread::get_id());
        lastPath = watcher.path();
    }
    int calls = 0;
    std::vector<std::thread::id> threads;
    fs::path lastPath;
};

void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// The descriptors this process has open.
std::set<std::string> openDescriptors() {
    std::set<std::string> names;
    // The listing opens a descriptor of its own, which is counted too. It takes the lowest free
    // number each time, so two listings agree when the same files are open.
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) names.insert(entry.path().filename().string());
    return names;
}

class FolderWatcherTest : public kestrin::test::TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        folder = root() / "watched";
        fs::create_directories(folder);
        platform::setCurrentRunLoopScheduler(loop.scheduler());
    }
    void TearDown() override {
        // Removed before the fixture and its loop are destroyed, because the scheduler points into
        // the loop.
        platform::setCurrentRunLoopScheduler({});
        TestDevice::TearDown();
    }
    fs::path folder;
    TestLoop loop;
};

TEST_F(FolderWatcherTest, EachKindOfChangeIsDeliveredOnTheMakingThread) {
    writeFile(folder / "old.txt", "old");
    writeFile(root() / "outside.txt", "outside");
    // The order matters: the entry moved in is the one renamed next, and the renamed one is the
    // one removed.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"an entry added", [&] { writeFile(folder / "new.pdf", "pdf"); }},
        {"an entry rewritten", [&] { writeFile(folder / "old.txt", "rewritten"); }},
        {"an entry moved in", [&] { fs::rename(root() / "outside.txt", folder / "moved.txt"); }},
        {"an entry renamed", [&] { fs::rename(folder / "moved.txt", folder / "renamed.txt"); }},
        {"an entry removed", [&] { fs::remove(folder / "renamed.txt"); }},
        {"a folder added", [&] { fs::create_directory(folder / "package.pages"); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        // A fresh recorder for each change, so a late delivery for an earlier change cannot be
        // counted for this one.
        auto recorder = std::make_shared<Recorder>();
        platform::Error error;
        auto watcher = FolderWatcher::watchFolder(folder, recorder, &error);
        ASSERT_TRUE(watcher) << error.localizedDescription();
        EXPECT_EQ(watcher->path(), folder);
        change();
        ASSERT_TRUE(loop.runUntil([&] { return recorder->calls > 0; }));
        EXPECT_EQ(recorder->threads.front(), std::this_thread::get_id());
        EXPECT_EQ(recorder->lastPath, folder);
    }
}

TEST_F(FolderWatcherTest, AWatcherMadeOnAnotherThreadDeliversOnThatThread) {
    auto recorder = std::make_shared<Recorder>();
    std::thread::id workerId;
    bool delivered = false;
    std::thread worker([&] {
        // Declared before the watcher, so it is destroyed after it and can take deliveries for as
        // long as the watcher exists.
        TestLoop workerLoop;
        platform::setCurrentRunLoopScheduler(workerLoop.scheduler());
        workerId = std::this_thread::get_id();
        auto watcher = FolderWatcher::watchFolder(folder, recorder);
        // `delivered` stays false here, and the ASSERT after the join reports it.
        if (!watcher) return;
        writeFile(folder / "a.txt", "a");
        delivered = workerLoop.runUntil([&] { return recorder->calls > 0; });
        watcher.reset();
    });
    // After the join the recorder and the two results can be read without a lock.
    worker.join();
    ASSERT_TRUE(delivered);
    for (const auto& id : recorder->threads) EXPECT_EQ(id, workerId);
}

TEST_F(FolderWatcherTest, ABurstOfChangesIsFoldedIntoQueuedDeliveries) {
    auto recorder = std::make_shared<Recorder>();
    auto watcher = FolderWatcher::watchFolder(folder, recorder);
    ASSERT_TRUE(watcher);
    // Nothing runs the loop while the files are written, so one delivery per event would pile up
    // at least 200 of them.
    for (int i = 0; i < 200; ++i) writeFile(folder / ("f" + std::to_string(i)), "x");
    ASSERT_TRUE(loop.runUntil([&] { return recorder->calls > 0; }));
    loop.runAll();
    // Never one delivery per event: at most one is queued at any time.
    EXPECT_LT(recorder->calls, 200);
}

TEST_F(FolderWatcherTest, NothingIsDeliveredAfterStopOrToAGoneDelegate) {
    {
        SCOPED_TRACE("stopped with a delivery queued");
        auto recorder = std::make_shared<Recorder>();
        auto watcher = FolderWatcher::watchFolder(folder, recorder);
        ASSERT_TRUE(watcher);
        writeFile(folder / "one.txt", "1");
        // The delivery is now in the queue but has not run, which is the moment at which stop()
        // must still be able to silence it.
        ASSERT_TRUE(loop.waitForQueued());
        watcher->stop();
        EXPECT_FALSE(watcher->isWatching());
        loop.runAll();
        EXPECT_EQ(recorder->calls, 0);
        watcher->stop();  // idempotent
    }
    // The watcher is dropped, or the delegate released, while a delivery waits.
    for (const bool dropWatcher : {true, false}) {
        SCOPED_TRACE(dropWatcher ? "destroyed with a delivery queued" : "delegate released");
        // A new loop for each round, because the count behind waitForQueued() is not reset and
        // would let the second round go on at once.
        TestLoop other;
        platform::setCurrentRunLoopScheduler(other.scheduler());
        auto recorder = std::make_shared<Recorder>();
        auto watcher = FolderWatcher::watchFolder(folder, recorder);
        ASSERT_TRUE(watcher);
        std::weak_ptr<Recorder> weak = recorder;
        // The weak pointer shows at the end that neither the watcher nor the queued delivery keeps
        // the delegate alive.
        if (!dropWatcher) recorder.reset();
        writeFile(folder / (dropWatcher ? "two.txt" : "three.txt"), "2");
        ASSERT_TRUE(other.waitForQueued());
        if (dropWatcher) watcher.reset();
        other.runAll();  // no call, and no crash without a delegate
        if (dropWatcher) EXPECT_EQ(recorder->calls, 0);
        else EXPECT_TRUE(weak.expired());
    }
}

TEST_F(FolderWatcherTest, AWatcherLetsGoOfItsDescriptorsHoweverItEnds) {
    const std::vector<std::pair<const char*, std::function<void(std::shared_ptr<FolderWatcher>&)>>> endings = {
        {"stopped, then dropped", [](auto& watcher) { watcher->stop(); }},
        {"dropped while watching", [](auto&) {}},
        {"its folder removed first", [&](auto&) { fs::remove_all(folder); }},
    };
    for (const auto& [what, end] : endings) {
        SCOPED_TRACE(what);
        fs::create_directories(folder);
        const auto before = openDescriptors();
        auto recorder = std::make_shared<Recorder>();
        auto watcher = FolderWatcher::watchFolder(folder, recorder);
        ASSERT_TRUE(watcher);
        end(watcher);
        watcher.reset();
        // Compared right after reset(), so the descriptors have to be closed by the time the
        // watcher is gone, not some time later.
        EXPECT_EQ(openDescriptors(), before);
        // The folder can be watched again, and its changes are seen.
        fs::create_directories(folder);
        auto again = FolderWatcher::watchFolder(folder, recorder);
        ASSERT_TRUE(again);
        writeFile(folder / "after.txt", what);
        EXPECT_TRUE(loop.runUntil([&] { return recorder->calls > 0; }));
    }
}

// The kernel watches this process holds (the "inotify wd:" lines of the
// /proc entries of its inotify descriptors).
int kernelWatches() {
    int watches = 0;
    for (const auto& fd : openDescriptors()) {
        std::error_code error;
        // The descriptor that the listing itself used is closed by now, so its link cannot be
        // read. The error code lets the loop skip it instead of throwing.
        const auto target = fs::read_symlink(fs::path("/proc/self/fd") / fd, error);
        if (error || target.string().find("inotify") == std::string::npos) continue;
        std::ifstream info(fs::path("/proc/self/fdinfo") / fd);
        // The comparison adds 1 for each line that starts with the marker.
        for (std::string line; std::getline(info, line);) watches += line.rfind("inotify wd:", 0) == 0;
    }
    return watches;
}

TEST_F(FolderWatcherTest, AStoppedWatcherHoldsNoKernelWatchWhileItLingers) {
    const int before = kernelWatches();
    auto recorder = std::make_shared<Recorder>();
    auto watcher = FolderWatcher::watchFolder(folder, recorder);
    ASSERT_TRUE(watcher);
    EXPECT_EQ(kernelWatches(), before + 1);
    watcher->stop();
    // The test still holds the watcher, so it is stop() that must give the kernel watch back, not
    // the destructor.
    EXPECT_EQ(kernelWatches(), before);
    EXPECT_FALSE(watcher->isWatching());
}

TEST_F(FolderWatcherTest, AFolderThatCannotBeWatchedIsAnError) {
    writeFile(root() / "plain.txt", "not a folder");
    const std::vector<std::pair<const char*, fs::path>> cases = {
        {"missing", root() / "missing"},
        {"a file", root() / "plain.txt"},
        {"empty path", fs::path()},
    };
    auto recorder = std::make_shared<Recorder>();
    for (const auto& [what, path] : cases) {
        SCOPED_TRACE(what);
        platform::Error error;
        EXPECT_FALSE(FolderWatcher::watchFolder(path, recorder, &error));
        EXPECT_FALSE(error.localizedDescription().empty());
    }
    // The folder itself can be watched, so the missing scheduler is the only reason left to
    // refuse, and the message has to mention the loop.
    platform::setCurrentRunLoopScheduler({});
    platform::Error error;
    EXPECT_FALSE(FolderWatcher::watchFolder(folder, recorder, &error)) << "a thread without a loop";
    EXPECT_NE(error.localizedDescription().find("loop"), std::string::npos);
}

}  // namespace
