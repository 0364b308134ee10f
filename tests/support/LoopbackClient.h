#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrin::test {

// A raw HTTP client to 127.0.0.1 for server tests: it sends bytes exactly as
// given (pieces apart in time, to split them across the server's reads) and
// reads the answer until the server closes. Every wait is bounded.
class LoopbackClient {
public:
    // How long a refused connection is tried again: a server of the test may
    // be a moment from listening, or its backlog full on a loaded machine.
    static constexpr std::chrono::milliseconds kConnectBound{10000};

    // Connects, trying a refused connection again until `connectBound` has
    // passed; from `sourceAddress` (another loopback address, as a second
    // peer) when one is given.
    explicit LoopbackClient(std::uint16_t port, std::chrono::milliseconds connectBound = kConnectBound,
                            const std::string& sourceAddress = {});
    // Whether a server listens on the port now: one try, for checks that none does.
    static bool isListening(std::uint16_t port);
    ~LoopbackClient();
    LoopbackClient(const LoopbackClient&) = delete;
    LoopbackClient& operator=(const LoopbackClient&) = delete;

    bool isConnected() const { return fd_ >= 0; }
    bool send(const std::string& bytes);
    // Everything until the server closes, or until `timeout`.
    std::string readToEnd(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Whether the server closed within `timeout` (what it sent is dropped).
    bool closedWithin(std::chrono::milliseconds timeout);

    // Sends the pieces, `gap` apart, and reads the answer.
    static std::string exchange(std::uint16_t port, const std::vector<std::string>& pieces,
                                std::chrono::milliseconds gap = std::chrono::milliseconds(0));
    // The status code of an answer's first line; 0 when there is none.
    static int statusOf(const std::string& response);
    // The body after the blank line.
    static std::string bodyOf(const std::string& response);

private:
    int fd_ = -1;
};

}  // namespace kestrin::test
