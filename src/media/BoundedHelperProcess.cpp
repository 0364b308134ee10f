/*
 * Spawns a program with one end of a socket pair as its standard input and output, then drives it
 * from a single polling loop in the calling thread. Each turn checks for exit, sends pending
 * input, drains output, measures memory and compares the clock; the first bound crossed kills the
 * helper and discards its output. Descriptor and Child own the socket ends and the process, so
 * early returns release both. The resource caps are set from the parent just after the spawn, and
 * the loop's own measurements work alongside them.
 */
#include "media/BoundedHelperProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>

extern char** environ;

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

using Clock = std::chrono::steady_clock;

// How often the running helper's memory and time are checked.
constexpr int kPollMilliseconds = 2;
// Address space the helper may have beyond twice the memory bound: the
// libraries it maps and the stacks of their threads, reserved but mostly
// never touched.
constexpr std::size_t kAddressSpaceAllowance = std::size_t(1) << 30;

// Owns one descriptor, with -1 meaning none. It can't be copied, as two owners would close the
// same number twice, and reset() lets the owner close early.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// A started helper: killed and reaped when the owner did not reap it.
class Child {
public:
    explicit Child(pid_t pid) : pid_(pid) {}
    ~Child() {
        if (reaped_) return;
        ::kill(pid_, SIGKILL);
        waitBlocking();
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    pid_t pid() const { return pid_; }
    bool reaped() const { return reaped_; }
    int status() const { return status_; }
    // True once the child has ended (and is reaped).
    bool poll() {
        // Once reaped, the pid may belong to another process, so neither waitpid nor kill may use
        // it again.
        if (reaped_) return true;
        int status = 0;
        const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
        if (ended == pid_) return reap(status);
        // Reaped elsewhere (SIGCHLD ignored): nothing is left to wait for.
        if (ended < 0 && errno == ECHILD) return reap(-1);
        return false;
    }
    void kill() {
        if (reaped_) return;
        ::kill(pid_, SIGKILL);
        waitBlocking();
    }

private:
    // Retries when a signal interrupts the wait. Any other failure is recorded as status -1, so
    // the child counts as reaped and the destructor does not wait again.
    void waitBlocking() {
        int status = 0;
        pid_t ended;
        while ((ended = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
        }
        reap(ended == pid_ ? status : -1);
    }
    // Records the end of the child; it returns true only so that poll() can pass the result
    // straight on.
    bool reap(int status) {
        reaped_ = true;
        status_ = status;
        return true;
    }
    pid_t pid_;
    bool reaped_ = false;
    int status_ = -1;
};

struct MemoryUse {
    std::size_t addressSpace = 0;
    // Resident anonymous memory: what a swelling parser grows. Resident
    // file pages (the code of the libraries) do not count.
    std::size_t anonymous = 0;
};

// Reads the first three fields of statm, which count pages. With 4096-byte pages, "5000 1200 700"
// gives 20480000 bytes of address space and (1200 - 700) * 4096 = 2048000 anonymous bytes. Nothing
// is returned when the process entry can't be read or parsed.
std::optional<MemoryUse> memoryUse(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/statm", static_cast<int>(pid));
    Descriptor fd(::open(path, O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return std::nullopt;
    char text[256];
    const ssize_t count = ::read(fd.get(), text, sizeof text - 1);
    if (count <= 0) return std::nullopt;
    text[count] = '\0';
    unsigned long size = 0, resident = 0, shared = 0;
    if (std::sscanf(text, "%lu %lu %lu", &size, &resident, &shared) != 3) return std::nullopt;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return MemoryUse{size * page, (resident > shared ? resident - shared : 0) * page};
}

void limit(pid_t pid, __rlimit_resource resource, rlim_t value) {
    const rlimit bound{value, value};
    ::prlimit(pid, resource, &bound, nullptr);
}

// Caps what the helper may take before it reads its first byte of input.
void capResources(pid_t pid, const BoundedHelperProcess::Limits& limits) {
    limit(pid, RLIMIT_CORE, 0);
    // RLIMIT_CPU takes whole seconds, so the time is rounded up and given one spare: 5000 ms
    // becomes 6, 5001 ms becomes 7.
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(limits.time).count() + 1;
    limit(pid, RLIMIT_CPU, static_cast<rlim_t>(seconds));
    // Sanitizers reserve terabytes of address space up front.
    if (kSanitized) return;
    // Counted from what is mapped already: with a 256 MiB bound the helper may add 2 * 256 + 1024
    // = 1536 MiB.
    if (const auto now = memoryUse(pid))
        limit(pid, RLIMIT_AS, static_cast<rlim_t>(now->addressSpace + 2 * limits.memoryBytes + kAddressSpaceAllowance));
}

// Returns the pid, or nothing when any setup step or the spawn itself fails; the attributes and
// actions are destroyed on each path once initialised.
std::optional<pid_t> spawn(const std::filesystem::path& program, int channel) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0) return std::nullopt;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return std::nullopt;
    }
    // The actions run in the order added, so closing everything from 3 up must come last: it also
    // closes the original channel. The copies made by dup2 do not inherit close-on-exec and stay
    // open.
    bool ready = posix_spawn_file_actions_adddup2(&actions, channel, STDIN_FILENO) == 0 &&
                 posix_spawn_file_actions_adddup2(&actions, channel, STDOUT_FILENO) == 0 &&
                 posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) == 0;
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int signal : {SIGPIPE, SIGHUP, SIGINT, SIGTERM, SIGCHLD, SIGXCPU}) sigaddset(&defaults, signal);
    // Blocked and ignored signals survive an exec, so the helper gets an empty mask and default
    // handling for the listed signals instead of this process's settings.
    ready = ready && posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
            posix_spawnattr_setsigdefault(&attributes, &defaults) == 0 &&
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
    pid_t pid = -1;
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    // posix_spawn returns the error number itself, hence the comparison with 0.
    const bool started = ready && ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ) == 0;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (!started) return std::nullopt;
    return pid;
}

}  // namespace

std::string BoundedHelperProcess::Result::reason() const {
    const std::string measures = " after " + std::to_string(elapsed.count()) + " ms, " +
                                 std::to_string(peakMemoryBytes / (1024 * 1024)) + " MiB";
    switch (outcome) {
        case Outcome::Finished: return "finished" + measures;
        case Outcome::Failed: return "failed with status " + std::to_string(exitStatus) + measures;
        case Outcome::TimedOut: return "stopped at the time limit" + measures;
        case Outcome::OverMemory: return "stopped at the memory limit" + measures;
        case Outcome::TooLong: return "stopped for answering too much" + measures;
        case Outcome::NotStarted: return "could not be started";
    }
    return "ended";
}

BoundedHelperProcess::Result BoundedHelperProcess::run(const std::filesystem::path& program,
                                                       std::span<const std::uint8_t> input, std::size_t maxOutput,
                                                       const Limits& limits) {
    Result result;
    const auto start = Clock::now();
    if (!program.is_absolute()) return result;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return result;
    Descriptor channel(ends[0]);
    Descriptor childEnd(ends[1]);
    const auto pid = spawn(program, childEnd.get());
    if (!pid) return result;
    Child child(*pid);
    // While this process kept its copy of the helper's end open, recv would never report end of
    // stream and reading would not finish.
    childEnd.reset();
    capResources(child.pid(), limits);
    // A failure here still answers NotStarted, and Child's destructor kills and reaps the helper.
    if (::fcntl(channel.get(), F_SETFL, ::fcntl(channel.get(), F_GETFL) | O_NONBLOCK) != 0) return result;

    std::size_t sent = 0;
    bool sending = true;
    // Nothing to send, so the write side is shut at once and the helper sees the end of its input.
    if (input.empty()) {
        ::shutdown(channel.get(), SHUT_WR);
        sending = false;
    }
    bool reading = true;
    result.outcome = Outcome::Failed;
    std::optional<Outcome> stopped;
    std::uint8_t chunk[64 * 1024];
    // Ends only when the helper is reaped and its output has reached end of stream, since bytes
    // written just before the exit may still wait in the socket.
    while (!child.poll() || reading) {
        if (reading) {
            // POLLOUT is requested only while input remains; a writable socket would otherwise end
            // the wait immediately and make the loop spin.
            pollfd entry{channel.get(), short(POLLIN | (sending ? POLLOUT : 0)), 0};
            ::poll(&entry, 1, kPollMilliseconds);
        } else {
            ::poll(nullptr, 0, kPollMilliseconds);
        }
        if (sending) {
            const ssize_t count =
                ::send(channel.get(), input.data() + sent, input.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            // A send may take only part of the input, so sent marks where the next turn resumes.
            if (count > 0) sent += std::size_t(count);
            // A helper that stopped reading (it refused the input, or died)
            // is heard of through its exit.
            const bool broken = count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
            if (sent == input.size() || broken) {
                ::shutdown(channel.get(), SHUT_WR);
                sending = false;
            }
        }
        while (reading) {
            const ssize_t count = ::recv(channel.get(), chunk, sizeof chunk, MSG_DONTWAIT);
            if (count == 0 || (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                reading = false;
            } else if (count > 0) {
                // Checked before appending, so output never exceeds maxOutput. With a maximum of
                // 100000 and 65536 bytes held, 34464 more fit exactly and 34465 give TooLong.
                if (result.output.size() + std::size_t(count) > maxOutput) {
                    stopped = Outcome::TooLong;
                    // Leaves only the draining loop; the kill happens further down in the same
                    // turn.
                    break;
                }
                result.output.insert(result.output.end(), chunk, chunk + count);
            } else {
                break;
            }
        }
        // Skipped after reaping, as the pid may then name an unrelated process.
        if (!stopped && !child.reaped()) {
            if (const auto use = memoryUse(child.pid())) {
                result.peakMemoryBytes = std::max(result.peakMemoryBytes, use->anonymous);
                if (use->anonymous > limits.memoryBytes) stopped = Outcome::OverMemory;
            }
        }
        // Also once the helper has ended: a process it left behind may still
        // hold the other end open.
        if (!stopped && Clock::now() - start > limits.time) stopped = Outcome::TimedOut;
        if (stopped) {
            child.kill();
            result.outcome = *stopped;
            result.output.clear();
            break;
        }
    }
    if (!stopped) {
        const int status = child.status();
        // A status of -1 means the real one could not be collected; it counts as Failed because
        // success can't be shown.
        const bool exited = status >= 0 && WIFEXITED(status);
        result.exitStatus = exited ? WEXITSTATUS(status) : -1;
        result.outcome = exited && result.exitStatus == 0 ? Outcome::Finished : Outcome::Failed;
        if (result.outcome != Outcome::Finished) result.output.clear();
    }
    result.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    return result;
}
