#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kestrin::test {

// A second device in a process of its own (tests/sync/cloud_record_peer): it
// runs a record store on `deviceFolder` and the shared `cloudFolder`, takes
// one command a line and answers with lines. Waiting for an answer runs this
// process's main queue, with a bound; the peer is ended when this goes.
class CloudPeerProcess {
public:
    CloudPeerProcess(const std::filesystem::path& deviceFolder, const std::filesystem::path& cloudFolder);
    ~CloudPeerProcess();
    CloudPeerProcess(const CloudPeerProcess&) = delete;
    CloudPeerProcess& operator=(const CloudPeerProcess&) = delete;

    bool isRunning() const { return pid_ > 0; }
    void send(const std::string& line);
    // The next line (after those already taken) that starts with `prefix`;
    // nullopt when none came within the bound. Lines passed over stay
    // readable through lines().
    std::optional<std::string> waitForLine(const std::string& prefix);
    // Every line the peer wrote so far.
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
