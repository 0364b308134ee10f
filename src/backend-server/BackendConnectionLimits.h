#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/net/HTTPServer.h"

namespace kestrin::backend {

// How the service's HTTP server shares its places among clients, as the
// Wi-Fi site does: one address holds at most half of them, a request must
// come in at a minimum rate once its grace has passed, and at most half the
// places wait on slow peers at once. Idle, trickling or piled-up connections
// are let go so that a client that sends its requests at once is served.
struct BackendConnectionLimits {
    static constexpr std::size_t kMaxConnections = 128;
    // The app sends one request per thread of its transfer pool (64 at most:
    // a share is mailed to all its recipients, up to 50, at once), and the
    // test devices of one machine all come from 127.0.0.1: one address may
    // hold that many.
    static constexpr std::size_t kMaxConnectionsPerAddress = 64;
    static constexpr std::uint64_t kMinimumRequestRate = 256;  // bytes per second
    static constexpr std::chrono::seconds kRequestGrace{10};
    static constexpr std::size_t kMaxSlowConnections = kMaxConnections / 2;
    static constexpr std::chrono::seconds kQuietTimeout{30};

    // The server's options on the address and port (0: any free one), with
    // bodies up to `maxBodySize` and targets up to `maxTargetLength`; `clock`
    // (seconds on a steady clock) times the slow peers, the system's when empty.
    static platform::HTTPServer::Options serverOptions(const std::string& address, std::uint16_t port,
                                                       std::uint64_t maxBodySize, std::size_t maxTargetLength,
                                                       std::function<double()> clock);
};

}  // namespace kestrin::backend
