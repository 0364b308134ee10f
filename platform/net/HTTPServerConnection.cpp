#include "platform/net/HTTPServerConnection.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform {

namespace {

constexpr std::size_t kReadSize = 256 * 1024;
constexpr std::size_t kMaxDrain = 4 * 1024 * 1024;

int millisecondsUntil(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}

bool waitFor(int socket, short events, int timeoutMs) {
    pollfd entry{socket, events, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, timeoutMs);
        if (ready > 0) return true;
        if (ready == 0) return false;
        if (errno != EINTR) return false;
    }
}

// Makes a non-blocking socket block on sends and receives, each bounded by
// a time-out, for its lifetime; puts the flags back after.
class BlockingSocket {
public:
    BlockingSocket(int socket, std::chrono::milliseconds timeout) : socket_(socket) {
        flags_ = ::fcntl(socket_, F_GETFL);
        const timeval limit{static_cast<time_t>(timeout.count() / 1000),
                            static_cast<suseconds_t>((timeout.count() % 1000) * 1000)};
        on_ = flags_ >= 0 && ::setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) == 0 &&
              ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) == 0 &&
              ::fcntl(socket_, F_SETFL, flags_ & ~O_NONBLOCK) == 0;
    }
    ~BlockingSocket() {
        if (flags_ >= 0) ::fcntl(socket_, F_SETFL, flags_);
    }
    BlockingSocket(const BlockingSocket&) = delete;
    BlockingSocket& operator=(const BlockingSocket&) = delete;
    bool isOn() const { return on_; }

private:
    int socket_;
    int flags_ = -1;
    bool on_ = false;
};

}  // namespace

HTTPServerConnection::HTTPServerConnection(int socket, std::unique_ptr<HTTPConnectionHandler> handler,
                                           const HTTPServer::Options& options)
    : socket_(socket), handler_(std::move(handler)), options_(options) {}

HTTPServerConnection::~HTTPServerConnection() = default;

void HTTPServerConnection::refuse(int socket) {
    static constexpr std::string_view kBusy =
        "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    (void)::send(socket, kBusy.data(), kBusy.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(socket);
}

void HTTPServerConnection::run() {
    for (std::size_t index = 0; index < options_.maxRequestsPerConnection; ++index) {
        if (!serveOneRequest(index)) break;
    }
    // A lingering close: closing with unread bytes would reset the
    // connection and the peer could lose the answer (a refused upload still
    // on its way). What follows is read and dropped, within a bound.
    ::shutdown(socket_, SHUT_WR);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    std::size_t drained = 0;
    char buffer[16384];
    while (drained < kMaxDrain && waitFor(socket_, POLLIN, millisecondsUntil(deadline))) {
        const ssize_t got = ::recv(socket_, buffer, sizeof buffer, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (got <= 0) break;
        drained += static_cast<std::size_t>(got);
    }
    ::shutdown(socket_, SHUT_RDWR);
}

HTTPServerConnection::Read HTTPServerConnection::readSome(std::chrono::steady_clock::time_point deadline) {
    const int wait = std::min(millisecondsUntil(deadline), static_cast<int>(options_.ioTimeout.count()));
    if (!waitFor(socket_, POLLIN, wait)) return Read::TimedOut;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::recv(socket_, buffer, sizeof buffer, 0);
        if (got > 0) {
            input_.append(buffer, static_cast<std::size_t>(got));
            return Read::Data;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(socket_, POLLIN, wait)) return Read::TimedOut;
            continue;
        }
        return Read::Closed;
    }
}

bool HTTPServerConnection::serveOneRequest(std::size_t index) {
    HTTPRequestParser parser(options_.limits);
    const auto deadline = std::chrono::steady_clock::now() + options_.headTimeout;
    for (;;) {
        std::size_t consumed = 0;
        const auto state = parser.feed(input_, consumed);
        input_.erase(0, consumed);
        if (state == HTTPRequestParser::State::Complete) break;
        if (state == HTTPRequestParser::State::Failed) {
            sendStatus(parser.errorStatus());
            return false;
        }
        const auto read = readSome(deadline);
        if (read == Read::Closed) return false;
        if (read == Read::TimedOut) {
            // A quiet keep-alive connection is just closed.
            if (index == 0 || !input_.empty()) sendStatus(408);
            return false;
        }
    }
    const HTTPRequestHead& head = parser.head();
    const bool headOnly = head.method == "HEAD";
    const bool keepAlive = head.keepAlive() && index + 1 < options_.maxRequestsPerConnection;
    if (!handler_->supportsMethod(head.method, head.path)) {
        auto response = HTTPResponse::statusOnly(405);
        return send(response, headOnly, false) && false;
    }
    const std::uint64_t length = head.contentLength.value_or(0);
    if (handler_->expectsRequestBody(head.method, head.path)) {
        if (!head.contentLength) return sendStatus(411) && false;
        if (length > options_.maxBodySize) return sendStatus(413) && false;
        const int refusal = handler_->prepareForBody(head);
        if (refusal != 0) {
            // The body is left unread: the connection cannot go on.
            auto response = handler_->responseFor(head);
            if (!response) response = HTTPResponse::statusOnly(refusal);
            return send(*response, headOnly, false) && false;
        }
        const auto expect = head.headerValue("Expect");
        if (expect && head.versionMinor == 1 && input_.empty()) {
            if (!writeAll("HTTP/1.1 100 Continue\r\n\r\n")) {
                handler_->requestDidFail();
                return false;
            }
        }
        if (!readBody(head, length)) {
            handler_->requestDidFail();
            return false;
        }
        handler_->bodyDidEnd();
    } else if (length > 0) {
        // A body nobody reads is not skipped over: the request is refused.
        return sendStatus(413) && false;
    }
    auto response = handler_->responseFor(head);
    if (!response) response = HTTPResponse::statusOnly(404);
    return send(*response, headOnly, keepAlive) && keepAlive;
}

bool HTTPServerConnection::readBody(const HTTPRequestHead& /*head*/, std::uint64_t length) {
    std::uint64_t left = length;
    if (!input_.empty()) {
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(left, input_.size()));
        handler_->processBodyData(std::string_view(input_).substr(0, take));
        input_.erase(0, take);
        left -= take;
    }
    std::string buffer(kReadSize, '\0');
    // A long body comes in by blocking reads, each bounded by the I/O
    // time-out, rather than a wake-up and a poll per read.
    BlockingSocket blocking(socket_, options_.ioTimeout);
    while (left > 0) {
        if (!blocking.isOn() && !waitFor(socket_, POLLIN, static_cast<int>(options_.ioTimeout.count()))) return false;
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
        const ssize_t got = ::recv(socket_, buffer.data(), want, 0);
        if (got < 0 && errno == EINTR) continue;
        // Without blocking, nothing yet; with it, the time-out ran out.
        if (got < 0 && !blocking.isOn() && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (got <= 0) return false;
        handler_->processBodyData(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
        left -= static_cast<std::uint64_t>(got);
    }
    return true;
}

bool HTTPServerConnection::sendStatus(int status) {
    const auto response = HTTPResponse::statusOnly(status);
    return send(response, false, false);
}

bool HTTPServerConnection::send(const HTTPResponse& response, bool headOnly, bool keepAlive) {
    std::string head = "HTTP/1.1 " + std::to_string(response.status()) + " " +
                       HTTPResponse::reasonPhrase(response.status()) + "\r\n";
    for (const auto& [name, value] : response.headers()) {
        head += name + ": " + value + "\r\n";
    }
    if (!response.hasHeader("Content-Length")) {
        head += "Content-Length: " + std::to_string(response.contentLength()) + "\r\n";
    }
    head += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (!writeAll(head)) return false;
    if (headOnly) return true;
    if (response.isFile()) return sendFile(response.fileDescriptor(), response.contentLength());
    return writeAll(response.body());
}

bool HTTPServerConnection::writeAll(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
            waitFor(socket_, POLLOUT, static_cast<int>(options_.ioTimeout.count()))) {
            continue;
        }
        return false;
    }
    return true;
}

bool HTTPServerConnection::sendFile(int fd, std::uint64_t length) {
    // A long file goes out in the kernel's own loop: the socket blocks for
    // the transfer, each wait bounded by the I/O time-out, so that no wake-up
    // per socket buffer is needed (the socket is non-blocking again after).
    BlockingSocket blocking(socket_, options_.ioTimeout);
    off_t offset = 0;
    std::uint64_t left = length;
    while (left > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, 1U << 30));
        const ssize_t sent = ::sendfile(socket_, fd, &offset, want);
        if (sent > 0) {
            left -= static_cast<std::uint64_t>(sent);
            continue;
        }
        if (sent == 0) return false;  // the file shrank under us
        if (errno == EINTR) continue;
        if (!blocking.isOn() && (errno == EAGAIN || errno == EWOULDBLOCK) &&
            waitFor(socket_, POLLOUT, static_cast<int>(options_.ioTimeout.count()))) {
            continue;
        }
        return false;  // a blocking send that timed out also ends here
    }
    return true;
}

}  // namespace platform
