#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/net/HTTPConnectionHandler.h"

namespace platform {

// The embedded HTTP server, on the system's HTTP server library, bound to
// one address. Each connection runs on a thread of its own with a fresh
// handler from the factory. Bounds: at most `maxConnections` connections
// (and `maxConnectionsPerAddress` from one peer), further ones are closed at
// once; a connection quiet for `timeout` is closed, and so is one that
// sends its request too slowly (the options below), checked as connections
// arrive and every second; the head of a request
// must fit in `connectionMemory`, its target in `maxTargetLength`; a body
// must declare its length (no chunked bodies), at most `maxBodySize`.
// Files are streamed from their descriptors; HEAD answers carry the headers
// only; keep-alive is the library's.
// start and stop are called from one thread; stop (and the destructor) close
// every connection and wait for their threads. Not copyable.
class HTTPServer {
public:
    using Factory = std::function<std::unique_ptr<HTTPConnectionHandler>()>;
    struct Options {
        std::string address = "127.0.0.1";  // numeric IPv4 or IPv6 address
        std::uint16_t port = 0;             // 0 lets the system choose
        std::size_t maxConnections = 16;
        std::size_t maxConnectionsPerAddress = 0;  // 0: only the overall bound
        std::chrono::seconds timeout{30};          // of a quiet connection
        std::uint64_t maxBodySize = UINT64_MAX;
        std::size_t maxTargetLength = 8192;
        std::size_t connectionMemory = 64 * 1024;  // head and I/O buffers
        // Slow peers (see SlowConnectionPolicy): a connection whose request,
        // head and body, comes in slower than `minimumRequestRate` bytes a
        // second is closed once `requestGrace` has passed since the request
        // (or the wait for it) began; beyond `maxSlowConnections` slow ones at
        // once, those waited on longest are closed. A zero rate: no checks.
        std::uint64_t minimumRequestRate = 0;
        std::chrono::seconds requestGrace{10};
        std::size_t maxSlowConnections = 0;  // 0: only the rate check
        // Seconds on a steady clock for those checks; the system's when empty.
        std::function<double()> clock;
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
