#include "platform/foundation/NSFileCoordinator.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSFileManager.h"
#include "tests/support/TestDevice.h"

using platform::NSFileCoordinator;

namespace {

class NSFileCoordinatorTest : public kestrin::test::TestDevice {};

TEST_F(NSFileCoordinatorTest, WritersExcludeEachOtherAndReaders) {
    const auto item = root() / "shared" / "item-info.plist";
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    auto access = [&](const std::filesystem::path&) {
        if (++inside > 1) overlapped = true;
        for (int k = 0; k < 200; ++k) std::this_thread::yield();
        --inside;
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10; ++i) ASSERT_TRUE(NSFileCoordinator::coordinateWritingItemAtURL(item, access));
        });
    for (auto& t : threads) t.join();
    EXPECT_FALSE(overlapped);
}

TEST_F(NSFileCoordinatorTest, ReadersShareTheItem) {
    const auto item = root() / "item";
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            NSFileCoordinator::coordinateReadingItemAtURL(item, [&](const std::filesystem::path&) {
                const int now = ++inside;
                int seen = most.load();
                while (now > seen && !most.compare_exchange_weak(seen, now)) {}
                // Wait for the others so that sharing shows, with a bound.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while (most.load() < 3 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
                --inside;
            });
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(most.load(), 3);
}

TEST_F(NSFileCoordinatorTest, AnUnreachableFolderIsAnError) {
    ASSERT_TRUE(platform::NSFileManager::writeAtomically(root() / "file", platform::toBytes("x")));
    platform::Error error;
    bool ran = false;
    EXPECT_FALSE(NSFileCoordinator::coordinateWritingItemAtURL(
        root() / "file" / "below", [&](const std::filesystem::path&) { ran = true; }, &error));
    EXPECT_FALSE(ran);
    EXPECT_EQ(error.domain, platform::NSPOSIXErrorDomain);
}

// A coordinated access made by a child process, forked before the item is
// held here (a child forked while holding would share the holder's lock):
// once told to ask, it writes 't' to the pipe, asks for the item and writes
// 'e' when its accessor runs.
class ChildAccess {
public:
    ChildAccess(const std::filesystem::path& item, bool writes) {
        int toChild[2];
        int fromChild[2];
        if (::pipe(toChild) != 0) return;
        if (::pipe(fromChild) != 0) {
            ::close(toChild[0]);
            ::close(toChild[1]);
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            char go = 0;
            if (::read(toChild[0], &go, 1) != 1) ::_exit(2);
            const char asking = 't';
            (void)!::write(fromChild[1], &asking, 1);
            auto access = [&](const std::filesystem::path&) {
                const char entered = 'e';
                (void)!::write(fromChild[1], &entered, 1);
            };
            const bool ran = writes ? NSFileCoordinator::coordinateWritingItemAtURL(item, access)
                                    : NSFileCoordinator::coordinateReadingItemAtURL(item, access);
            ::_exit(ran ? 0 : 1);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        to_ = toChild[1];
        from_ = fromChild[0];
    }
    // Waits for the child with a bound; one still running then is killed.
    ~ChildAccess() {
        if (to_ >= 0) ::close(to_);
        if (from_ >= 0) {
            while (next(std::chrono::seconds(10)) != 0) {}
            ::close(from_);
        }
        if (pid_ > 0) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == 0) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
            }
        }
    }
    ChildAccess(const ChildAccess&) = delete;
    ChildAccess& operator=(const ChildAccess&) = delete;

    bool started() const { return pid_ > 0 && to_ >= 0 && from_ >= 0; }
    void ask() {
        const char go = 'g';
        (void)!::write(to_, &go, 1);
    }
    // The child's next signal; 0 when none came within the bound or the child is gone.
    char next(std::chrono::milliseconds bound) {
        pollfd ready{from_, POLLIN, 0};
        char signal = 0;
        if (::poll(&ready, 1, static_cast<int>(bound.count())) == 1 && ::read(from_, &signal, 1) == 1) return signal;
        return 0;
    }

private:
    pid_t pid_ = -1;
    int to_ = -1;
    int from_ = -1;
};

// Another process that asks for an item held here waits for it exactly when
// one of the two writes; it gets it once the holder is done. The child names
// the item through a link to its folder: the same item in another spelling.
TEST_F(NSFileCoordinatorTest, AnotherProcessWaitsForAWriterAndSharesWithReaders) {
    struct Case {
        bool holderWrites;
        bool childWrites;
        bool childWaits;
    };
    const Case cases[] = {{true, true, true}, {true, false, true}, {false, true, true}, {false, false, false}};
    const auto folder = root() / "vault";
    ASSERT_TRUE(platform::NSFileManager::createDirectoryAtPath(folder));
    std::filesystem::create_directory_symlink(folder, root() / "link");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.holderWrites ? "writer" : "reader") + " holds, a " +
                     (c.childWrites ? "writer" : "reader") + " asks");
        ChildAccess child(root() / "link" / "item-info.plist", c.childWrites);
        ASSERT_TRUE(child.started());
        auto hold = [&](const std::filesystem::path&) {
            child.ask();
            ASSERT_EQ(child.next(std::chrono::seconds(10)), 't');
            // A waiting child must not get in while the item is held; a
            // sharing one gets in at once.
            const char seen = child.next(c.childWaits ? std::chrono::milliseconds(300) : std::chrono::seconds(10));
            EXPECT_EQ(seen, c.childWaits ? 0 : 'e');
        };
        ASSERT_TRUE(c.holderWrites ? NSFileCoordinator::coordinateWritingItemAtURL(folder / "item-info.plist", hold)
                                   : NSFileCoordinator::coordinateReadingItemAtURL(folder / "item-info.plist", hold));
        if (c.childWaits) {
            EXPECT_EQ(child.next(std::chrono::seconds(10)), 'e');
        }
    }
}

// Coordinating items leaves nothing beside them in their folder.
TEST_F(NSFileCoordinatorTest, CoordinationMakesNoFileBesideTheItem) {
    const auto folder = root() / "category" / "item";
    ASSERT_TRUE(NSFileCoordinator::coordinateWritingItemAtURL(folder / "item-info.plist", [](const auto& at) {
        ASSERT_TRUE(platform::NSFileManager::writeAtomically(at, platform::toBytes("x")));
    }));
    ASSERT_TRUE(NSFileCoordinator::coordinateReadingItemAtURL(folder / "icon", [](const auto&) {}));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"item-info.plist"});
}

// The lock file's descriptors are kept open between accesses: a lock file
// removed or replaced meanwhile is opened afresh, so that a writer here still
// keeps out another process, which opens the file found at the path.
TEST_F(NSFileCoordinatorTest, ALockFileRemovedOrReplacedStillExcludesAnotherProcess) {
    const auto lockFile = platform::DeviceFolder::library() / ".coordination.lock";
    const auto item = root() / "vault" / "item-info.plist";
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"removed", [&] { std::filesystem::remove(lockFile); }},
        {"replaced",
         [&] {
             const auto other = lockFile.parent_path() / "other.lock";
             ASSERT_TRUE(platform::NSFileManager::writeAtomically(other, platform::toBytes("")));
             std::filesystem::rename(other, lockFile);
         }},
    };
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE("lock file " + name);
        // A few descriptors are opened and kept by accesses on several threads.
        std::vector<std::thread> threads;
        for (int t = 0; t < 3; ++t)
            threads.emplace_back(
                [&] { ASSERT_TRUE(NSFileCoordinator::coordinateWritingItemAtURL(item, [](const auto&) {})); });
        for (auto& t : threads) t.join();
        change();
        ChildAccess child(item, true);
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(NSFileCoordinator::coordinateWritingItemAtURL(item, [&](const std::filesystem::path&) {
            child.ask();
            ASSERT_EQ(child.next(std::chrono::seconds(10)), 't');
            EXPECT_EQ(child.next(std::chrono::milliseconds(300)), 0);
        }));
        EXPECT_EQ(child.next(std::chrono::seconds(10)), 'e');
    }
}

}  // namespace
