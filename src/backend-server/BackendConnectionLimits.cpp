/*
 * Combines the fixed connection limits with the caller's own values into the options for the HTTP
 * server. The address, port, body and target sizes and clock vary by call; the rest come from the
 * constants.
 */
#include "backend-server/BackendConnectionLimits.h"

namespace kestrin::backend {

platform::HTTPServer::Options BackendConnectionLimits::serverOptions(const std::string& address, std::uint16_t port,
                                                                     std::uint64_t maxBodySize,
                                                                     std::size_t maxTargetLength,
                                                                     std::function<double()> clock) {
    platform::HTTPServer::Options options;
    options.address = address;
    options.port = port;
    options.maxConnections = kMaxConnections;
    // 64 of 128 places, so it takes at least two addresses to fill the server.
    options.maxConnectionsPerAddress = kMaxConnectionsPerAddress;
    options.maxBodySize = maxBodySize;
    options.maxTargetLength = maxTargetLength;
    options.timeout = kQuietTimeout;
    options.minimumRequestRate = kMinimumRequestRate;
    options.requestGrace = kRequestGrace;
    options.maxSlowConnections = kMaxSlowConnections;
    options.clock = std::move(clock);
    return options;
}

}  // namespace kestrin::backend
