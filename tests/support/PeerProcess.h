#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace kestrin::test {

// A helper program in a process of its own (a second device, say): it takes
// one command a line on its standard input and answers with lines on its
// standard output. Waiting for an answer runs this process's main queue, with
// a bound; the helper is sent "quit" and ended when this goes.
class PeerProcess {
public:
    PeerProcess(const std::string& program, const std::vector<std::string>& arguments);
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    bool isRunning() const { return pid_ > 0; }
    void send(const std::string& line);
    // The next line (after those already taken) that starts with `prefix`;
    // nullopt when none came within the bound. Lines passed over stay
    // readable through lines().
    std::optional<std::string> waitForLine(const std::string& prefix);
    // Every line the helper wrote so far.
    const std::vector<std::string>& lines() const { return lines_; }

private:
    void readAvailable();

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string pending_;
    std::vector<std::string> lines_;
    size_t taken_ = 0;
};

}  // namespace kestrin::test
