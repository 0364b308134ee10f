#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/net/HTTPConnectionHandler.h"
#include "platform/net/HTTPRequestParser.h"

namespace platform {

// A small HTTP/1.x server on POSIX sockets, bound to one address. Each
// connection runs on a thread of its own with a fresh handler from the
// factory; beyond `maxConnections` a new connection is answered 503 and
// closed. Every read and write has a time-out, the head of a request must
// arrive within `headTimeout`, heads are bounded by the parser's limits and
// bodies by `maxBodySize`. Keep-alive is honoured up to
// `maxRequestsPerConnection` requests. Files are streamed from their
// descriptors; HEAD answers carry the headers only.
// start and stop are called from one thread; stop (and the destructor) close
// every connection and wait for their threads. Not copyable.
class HTTPServer {
public:
    using Factory = std::function<std::unique_ptr<HTTPConnectionHandler>()>;
    struct Options {
        std::string address = "127.0.0.1";  // numeric IPv4 or IPv6 address
        std::uint16_t port = 0;             // 0 lets the system choose
        std::size_t maxConnections = 16;
        std::chrono::milliseconds ioTimeout{30000};
        std::chrono::milliseconds headTimeout{15000};
        std::uint64_t maxBodySize = UINT64_MAX;
        std::size_t maxRequestsPerConnection = 100;
        HTTPRequestParser::Limits limits;
    };

    HTTPServer(Factory factory, Options options);
    ~HTTPServer();
    HTTPServer(const HTTPServer&) = delete;
    HTTPServer& operator=(const HTTPServer&) = delete;

    // Binds and listens; NO with the error (address refused, port taken).
    // A running server answers YES at once.
    bool start(Error* error = nullptr);
    // Closes the listening socket and every connection. Idempotent.
    void stop();
    bool isRunning() const;
    // The port listened on (the chosen one when 0 was asked); 0 when stopped.
    std::uint16_t port() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
