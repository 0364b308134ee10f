#include "media/BoundedChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>
#include <optional>
#include <string>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// How often the running child's memory is measured.
constexpr int kPollMilliseconds = 2;

// What /proc/<pid>/statm tells, in bytes. Reads with plain system calls:
// the child calls it too.
struct MemoryUse {
    std::size_t addressSpace = 0;
    // Resident anonymous memory (heap, stacks): what a swelling parser grows.
    // Resident file pages (code of the libraries, faulted in again by a
    // child) and the shared result memory do not count.
    std::size_t anonymous = 0;
};

std::optional<MemoryUse> memoryUse(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/statm", static_cast<int>(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char text[256];
    const ssize_t count = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (count <= 0) return std::nullopt;
    text[count] = '\0';
    unsigned long size = 0, resident = 0, shared = 0;
    if (std::sscanf(text, "%lu %lu %lu", &size, &resident, &shared) != 3) return std::nullopt;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return MemoryUse{size * page, (resident > shared ? resident - shared : 0) * page};
}

// Exit status of a child whose allocation failed.
constexpr int kOutOfMemoryStatus = 3;

// A backstop for a sudden allocation between two polls: the child's address
// space may grow by twice the bound and no more (the polls stop steady growth
// at the bound itself). Sanitizers reserve terabytes of address space up
// front, so their builds rely on the measured resident memory alone.
void capAddressSpace(std::size_t memoryBytes) {
    if (kSanitized) return;
    const auto now = memoryUse(::getpid());
    if (!now) return;
    const rlim_t cap = static_cast<rlim_t>(now->addressSpace + 2 * memoryBytes);
    const rlimit limit{cap, cap};
    ::setrlimit(RLIMIT_AS, &limit);
}

[[noreturn]] void runChild(const std::function<bool()>& work, std::size_t memoryBytes) {
    capAddressSpace(memoryBytes);
    bool finished = false;
    try {
        finished = work();
    } catch (const std::bad_alloc&) {
        ::_exit(kOutOfMemoryStatus);
    } catch (...) {
        finished = false;
    }
    // No exit handlers, no leak report, no flushing of the parent's buffers.
    ::_exit(finished ? 0 : 1);
}

int openProcessHandle(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// Waits until the child may have ended or the next poll is due.
void waitBriefly(int handle) {
    if (handle >= 0) {
        pollfd entry{handle, POLLIN, 0};
        ::poll(&entry, 1, kPollMilliseconds);
    } else {
        ::poll(nullptr, 0, kPollMilliseconds);
    }
}

BoundedChildProcess::Outcome outcomeOfStatus(int status) {
    if (!WIFEXITED(status)) return BoundedChildProcess::Outcome::Failed;
    if (WEXITSTATUS(status) == 0) return BoundedChildProcess::Outcome::Finished;
    return WEXITSTATUS(status) == kOutOfMemoryStatus ? BoundedChildProcess::Outcome::OverMemory
                                                     : BoundedChildProcess::Outcome::Failed;
}

}  // namespace

std::string BoundedChildProcess::Result::reason() const {
    const std::string measures = " after " + std::to_string(elapsed.count()) + " ms, " +
                                 std::to_string(peakMemoryBytes / (1024 * 1024)) + " MiB";
    switch (outcome) {
        case Outcome::Finished: return "finished" + measures;
        case Outcome::Failed: return "failed" + measures;
        case Outcome::TimedOut: return "stopped at the time limit" + measures;
        case Outcome::OverMemory: return "stopped at the memory limit" + measures;
        case Outcome::NotStarted: return "could not be started";
    }
    return "ended";
}

BoundedChildProcess::Result BoundedChildProcess::run(const std::function<bool()>& work, const Limits& limits) {
    using Clock = std::chrono::steady_clock;
    Result result;
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) return result;
    if (pid == 0) runChild(work, limits.memoryBytes);

    // The child starts with the anonymous memory this process has (copied at
    // the fork); its growth from there is what is bounded.
    const auto atStart = memoryUse(pid);
    const std::size_t baseline = atStart ? atStart->anonymous : 0;
    const int handle = openProcessHandle(pid);
    result.outcome = Outcome::Failed;
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid) {
            result.outcome = outcomeOfStatus(status);
            break;
        }
        if (ended < 0 && errno != EINTR) break;
        const auto now = memoryUse(pid);
        const std::size_t resident = now ? now->anonymous : 0;
        const std::size_t growth = resident > baseline ? resident - baseline : 0;
        result.peakMemoryBytes = std::max(result.peakMemoryBytes, growth);
        const bool overMemory = growth > limits.memoryBytes;
        const bool overTime = Clock::now() - start > limits.time;
        if (overMemory || overTime) {
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            result.outcome = overMemory ? Outcome::OverMemory : Outcome::TimedOut;
            break;
        }
        waitBriefly(handle);
    }
    if (handle >= 0) ::close(handle);
    result.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    return result;
}
