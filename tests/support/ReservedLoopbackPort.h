#pragma once

#include <cstdint>

namespace kestrin::test {

// A port of 127.0.0.1 held for one test until the object goes: a socket bound
// to it (address reuse allowed, never listening) keeps the system from
// handing it to another process, to a port-0 bind or to an outgoing
// connection, while a server of the test may still listen on it (the embedded
// server binds with address reuse). Without the hold, a port found free and
// let go could be taken by a test running beside this one before the test's
// server listens on it.
class ReservedLoopbackPort {
public:
    ReservedLoopbackPort();
    ~ReservedLoopbackPort();
    ReservedLoopbackPort(const ReservedLoopbackPort&) = delete;
    ReservedLoopbackPort& operator=(const ReservedLoopbackPort&) = delete;

    // The port; 0 when no socket could be bound (the test should then fail).
    std::uint16_t port() const { return port_; }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

}  // namespace kestrin::test
