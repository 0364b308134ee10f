#include "tests/support/LoopbackClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <thread>

namespace kestrin::test {

namespace {

// Pause between two tries of a refused connection.
constexpr int kRetryPauseMilliseconds = 10;

// A socket connected to 127.0.0.1:port (from the source address when one is
// given), or -1 with errno set.
int connectOnce(std::uint16_t port, const std::string& sourceAddress = {}) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (!sourceAddress.empty()) {
        sockaddr_in source{};
        // The port stays zero, so the system picks a free one and only the address is fixed.
        source.sin_family = AF_INET;
        if (::inet_pton(AF_INET, sourceAddress.c_str(), &source.sin_addr) != 1 ||
            ::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
            // Kept across close, which may change errno; the constructor reads it to choose
            // between another try and giving up.
            const int failure = errno;
            ::close(fd);
            errno = failure;
            return -1;
        }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        const int failure = errno;
        ::close(fd);
        errno = failure;
        return -1;
    }
    return fd;
}

}  // namespace

LoopbackClient::LoopbackClient(std::uint16_t port, std::chrono::milliseconds connectBound,
                               const std::string& sourceAddress) {
    const auto deadline = std::chrono::steady_clock::now() + connectBound;
    for (;;) {
        fd_ = connectOnce(port, sourceAddress);
        // Only a refusal or EAGAIN is worth another try; other errors end the wait at once with
        // fd_ at -1.
        if (fd_ >= 0 || (errno != ECONNREFUSED && errno != EAGAIN)) return;
        // Checked after the try, so a bound of 0 still makes one.
        if (std::chrono::steady_clock::now() >= deadline) return;
        ::poll(nullptr, 0, kRetryPauseMilliseconds);
    }
}

bool LoopbackClient::isListening(std::uint16_t port) {
    const int fd = connectOnce(port);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

LoopbackClient::~LoopbackClient() {
    if (fd_ >= 0) ::close(fd_);
}

bool LoopbackClient::send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // One call may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to
        // a closed connection into an error instead of a SIGPIPE that would end the test process.
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::string LoopbackClient::readToEnd(std::chrono::milliseconds timeout) {
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char buffer[65536];
    while (fd_ >= 0) {
        // The cast drops fractions, so less than one millisecond left counts as none.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd entry{fd_, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) break;
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        // A close (0) and an error (negative) both end the reading, and what came before is still
        // returned.
        if (n <= 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

// Data must be read and dropped, because the close shows only after it. Without a connection, poll
// ignores the negative descriptor, so the timeout passes and the answer is false.
bool LoopbackClient::closedWithin(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd entry{fd_, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) return false;
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) return true;
    }
}

std::string LoopbackClient::exchange(std::uint16_t port, const std::vector<std::string>& pieces,
                                     std::chrono::milliseconds gap) {
    LoopbackClient client(port);
    if (!client.isConnected()) return {};
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0 && gap.count() > 0) std::this_thread::sleep_for(gap);
        // A failed send still leads to the read below: the server may have answered and closed
        // before taking every piece.
        if (!client.send(pieces[i])) break;
    }
    return client.readToEnd();
}

int LoopbackClient::statusOf(const std::string& response) {
    // The prefix is 9 characters and the code 3, hence at least 12: "HTTP/1.1 404 Not Found" gives
    // 404.
    if (response.compare(0, 9, "HTTP/1.1 ") != 0 || response.size() < 12) return 0;
    return std::stoi(response.substr(9, 3));
}

std::string LoopbackClient::bodyOf(const std::string& response) {
    const auto end = response.find("\r\n\r\n");
    // The 4 skips the blank line's own "\r\n\r\n"; without one the body is empty.
    return end == std::string::npos ? std::string() : response.substr(end + 4);
}

}  // namespace kestrin::test
