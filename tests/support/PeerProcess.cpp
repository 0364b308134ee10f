/*
 * Starts a helper with two pipes as its standard input and output, and talks to it in lines. send
 * writes commands; waitForLine repeatedly drains the output into whole lines and searches those
 * not yet taken. The destructor asks the helper to quit, waits for it within a bound and then
 * reaps it, by force if needed.
 */
#include "tests/support/PeerProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/SettleUntil.h"

extern char** environ;

namespace kestrin::test {

PeerProcess::PeerProcess(const std::string& program, const std::vector<std::string>& arguments) {
    int toPeer[2];
    int fromPeer[2];
    // Close-on-exec keeps these descriptors out of the helper; the copies made by dup2 below lose
    // the flag and stay open there.
    if (::pipe2(toPeer, O_CLOEXEC) != 0) return;
    if (::pipe2(fromPeer, O_CLOEXEC) != 0) {
        ::close(toPeer[0]);
        ::close(toPeer[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toPeer[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromPeer[1], STDOUT_FILENO);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    // posix_spawn finds the end of the arguments by this null.
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(toPeer[0]);
    ::close(fromPeer[1]);
    // The helper's ends are closed here by now; otherwise this process would itself keep the
    // output pipe from reaching its end.
    input_ = toPeer[1];
    output_ = fromPeer[0];
    ::fcntl(output_, F_SETFL, ::fcntl(output_, F_GETFL) | O_NONBLOCK);
}

PeerProcess::~PeerProcess() {
    if (input_ >= 0) {
        send("quit");
        ::close(input_);
    }
    if (pid_ > 0) {
        // The peer ends on "quit"; one that hangs is ended after the bound.
        int status = 0;
        // WNOHANG makes each check return at once, so settleUntil keeps control of the wait.
        const bool ended = settleUntil([this, &status] { return ::waitpid(pid_, &status, WNOHANG) == pid_; });
        if (!ended) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
    }
    if (output_ >= 0) ::close(output_);
}

void PeerProcess::send(const std::string& line) {
    const std::string text = line + "\n";
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(input_, text.data() + written, text.size() - written);
        if (n <= 0) {
            // A signal before anything was written is no failure, so the write is tried again.
            if (n < 0 && errno == EINTR) continue;
            return;
        }
        written += static_cast<size_t>(n);
    }
}

void PeerProcess::readAvailable() {
    char buffer[4096];
    for (;;) {
        // The descriptor is non-blocking, so an empty pipe ends the loop instead of stalling the
        // caller.
        const ssize_t n = ::read(output_, buffer, sizeof(buffer));
        if (n <= 0) break;
        pending_.append(buffer, static_cast<size_t>(n));
    }
    size_t newline;
    // Text after the last newline waits for the rest: "ab\ncd" yields the line "ab" and leaves
    // "cd" pending.
    while ((newline = pending_.find('\n')) != std::string::npos) {
        lines_.push_back(pending_.substr(0, newline));
        pending_.erase(0, newline + 1);
    }
}

std::optional<std::string> PeerProcess::waitForLine(const std::string& prefix) {
    std::optional<std::string> found;
    settleUntil([&] {
        readAvailable();
        for (; taken_ < lines_.size(); ++taken_) {
            if (lines_[taken_].starts_with(prefix)) {
                // Steps past the match by hand, as the return skips the loop's increment. With
                // lines A1, B1, A2, waiting for "B" leaves taken_ at 2, so a later wait for "A"
                // finds A2, not A1.
                found = lines_[taken_++];
                return true;
            }
        }
        return false;
    });
    return found;
}

}  // namespace kestrin::test
