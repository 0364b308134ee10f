/*
 * Runs script steps in child processes and compares what they print with expected texts. start
 * fills in the script, forks and opens a descriptor for the child; ended reaps the child without
 * blocking and keeps its status; finish waits through waitUntil and then compares. pid_,
 * endDescriptor_ and status_ describe the current run together: a positive pid_ with no status_
 * means a child not yet reaped. So start has to succeed before ended or finish is called, and one
 * run has to end before the next starts.
 */
#include "tests/support/ScriptDevice.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <utility>

#include "platform/foundation/DeviceFolder.h"
#include "tests/support/ScriptRun.h"

namespace kestrin::test {

namespace fs = std::filesystem;

namespace {

constexpr const char* kWorkPlaceholder = "@WORK@";

}  // namespace

fs::path ScriptDevice::prepareWorkFolder(const fs::path& work) {
    const fs::path folder = fs::absolute(work);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    const fs::path cloud = folder / "cloud";
    // The variable is inherited by the runs forked later; setCloud serves this process itself.
    setenv("KESTRIN_CLOUD", cloud.c_str(), 1);
    platform::DeviceFolder::setCloud(cloud);
    return folder;
}

ScriptDevice::ScriptDevice(std::string kestrin, fs::path work, fs::path e2e, fs::path home, std::string prefix,
                           Normalise normalise)
    : kestrin_(std::move(kestrin)),
      work_(std::move(work)),
      e2e_(std::move(e2e)),
      home_(std::move(home)),
      prefix_(std::move(prefix)),
      normalise_(std::move(normalise)) {}

// A run still going when the driver gives up is ended with it.
ScriptDevice::~ScriptDevice() {
    // With a kept status the child is already reaped and its descriptor closed, so the pid must
    // not be signalled any more.
    if (pid_ <= 0 || status_) return;
    // 0 means the child still runs: it is killed, then reaped so that no zombie is left.
    if (::waitpid(pid_, nullptr, WNOHANG) == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (endDescriptor_ >= 0) ::close(endDescriptor_);
}

bool ScriptDevice::start(const std::string& step) {
    step_ = step;
    // Cleared so that ended asks about the new child instead of answering with the last run's
    // status.
    status_.reset();
    const fs::path source = e2e_ / (prefix_ + step + ".script");
    script_ = work_ / source.filename();
    std::string text = ScriptRun::replaceAll(ScriptRun::readText(source), kWorkPlaceholder, work_.string());
    // Names are replaced in the map's order, so a value that itself holds a later "@NAME@" is
    // filled in too, while "@WORK@" inside a value stays as it is.
    for (const auto& [name, value] : placeholders_) text = ScriptRun::replaceAll(text, "@" + name + "@", value);
    std::ofstream(script_, std::ios::binary) << text;
    printed_ = work_ / (prefix_ + step + ".printed");
    pid_ = fork();
    if (pid_ < 0) {
        std::cerr << "the run of " << step << " could not start\n";
        return false;
    }
    if (pid_ == 0) {
        // Set in the child only, so that devices with different homes can run side by side under
        // one driver.
        setenv("KESTRIN_HOME", home_.c_str(), 1);
        if (!std::freopen(printed_.c_str(), "w", stdout)) _exit(127);
        execl(kestrin_.c_str(), kestrin_.c_str(), "--script", script_.c_str(), static_cast<char*>(nullptr));
        // Reached only when exec failed. _exit skips the exit handlers and stream buffers copied
        // from the driver; finish then reports status 127.
        _exit(127);
    }
    // Readable once the run has ended: waits are woken by it, never by a clock.
    endDescriptor_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (endDescriptor_ < 0) {
        std::cerr << "the run of " << step << " cannot be watched\n";
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        // A kept status makes ended answer at once and the destructor leave the reaped pid alone.
        status_ = -1;
        return false;
    }
    return true;
}

bool ScriptDevice::ended() {
    if (status_) return true;
    int status = 0;
    // A child can be reaped only once, so the call that sees the end stores the status and later
    // calls answer from it.
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
        // An exit code is kept as it is, so exit(3) gives 3; a death by signal gives -1, which
        // finish reports as a failure too.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        ::close(endDescriptor_);
        endDescriptor_ = -1;
    }
    return status_.has_value();
}

bool ScriptDevice::finish() {
    if (!waitUntil([this] { return ended(); }, {endDescriptor_}, kRunSeconds)) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        ::close(endDescriptor_);
        endDescriptor_ = -1;
        status_ = -1;
        std::cerr << "the run of " << step_ << " did not end within " << kRunSeconds << " s\n";
        return false;
    }
    const std::string actual = ScriptRun::replaceAll(ScriptRun::readText(printed_), work_.string(), kWorkPlaceholder);
    const int status = *status_;
    if (status != 0) {
        std::cerr << "kestrin ended with status " << status << " on " << script_ << "\n" << actual;
        return false;
    }
    const fs::path expected = e2e_ / (prefix_ + step_ + ".expected");
    if (normalise_(actual) != normalise_(ScriptRun::readText(expected))) {
        // stem drops ".expected", so "a-1.expected" gives "a-1.actual", a relative path.
        const fs::path out = expected.stem().string() + ".actual";
        std::ofstream(out, std::ios::binary) << actual;
        std::cerr << "the printed screens differ from " << expected << "; see " << fs::absolute(out) << "\n";
        return false;
    }
    return true;
}

bool ScriptDevice::waitUntil(const std::function<bool()>& condition, const std::vector<int>& descriptors,
                             double seconds, const std::function<void()>& drain) {
    // The limit is fixed once on the steady clock, so wake-ups do not extend it and a change of
    // the wall time does not move it.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::vector<pollfd> watched;
    for (int descriptor : descriptors) watched.push_back({descriptor, POLLIN, 0});
    // The condition is looked at before the time left, so a poll that times out is still followed
    // by one last look.
    while (!condition()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(limit - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        // A signal (EINTR) only leads to another round with the time left worked out anew; other
        // errors end the wait.
        if (::poll(watched.data(), watched.size(), static_cast<int>(left)) < 0 && errno != EINTR) return false;
        // Events left unread would keep the descriptor readable, and poll would return at once
        // each time.
        if (drain) drain();
    }
    return true;
}

bool ScriptDevice::waitForFileOrEnd(const fs::path& file, double seconds) {
    const int events = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // The folder is watched because the file may not exist yet; IN_MOVED_TO catches a file renamed
    // into place.
    if (events < 0 ||
        ::inotify_add_watch(events, file.parent_path().c_str(), IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
        if (events >= 0) ::close(events);
        std::cerr << "the folder of " << file << " cannot be watched\n";
        return false;
    }
    const auto drain = [events] {
        alignas(inotify_event) char buffer[4096];
        // The events are thrown away, as the condition looks at the file itself; the non-blocking
        // read fails once none are left, which ends the loop.
        while (::read(events, buffer, sizeof buffer) > 0) {
        }
    };
    // The watch is in place before the first look, so nothing made meanwhile is missed.
    const bool found = waitUntil([&] { return fs::exists(file) || ended(); }, {events, endDescriptor_}, seconds, drain);
    ::close(events);
    // A run that ended without making the file answers false.
    return found && fs::exists(file);
}

}  // namespace kestrin::test
