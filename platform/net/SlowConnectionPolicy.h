#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Which connections of a server to close because they send their requests too
// slowly, so that a few peers trickling bytes cannot hold every place of the
// server. A connection is slow while it is receiving a request (from the
// moment it opened, or its last answer went out) and has received fewer than
// `minimumRate` bytes for each second since (at least one second counted).
// Closed: a connection still slow once `grace` seconds have passed since its
// request began; and, while more than `maxSlow` connections are slow, those
// whose requests began first, until `maxSlow` remain, so that the other places stay
// free for peers that send at once. A zero rate turns both off; a zero
// `maxSlow` leaves the number unbounded. Pure.
class SlowConnectionPolicy {
public:
    struct Limits {
        double grace = 10;
        std::uint64_t minimumRate = 0;  // bytes per second
        std::size_t maxSlow = 0;
    };
    // One connection as the server sees it now.
    struct Watched {
        std::uintptr_t id = 0;
        double requestBegan = 0;        // seconds, on the server's clock
        std::uint64_t receivedBytes = 0;  // since the request began
        bool receiving = false;         // false while it is answered
        std::uint64_t order = 0;        // requests begun later have higher ones
    };

    explicit SlowConnectionPolicy(Limits limits) : limits_(limits) {}

    // The ids to close at `now`, each once.
    std::vector<std::uintptr_t> connectionsToClose(const std::vector<Watched>& connections, double now) const;

private:
    Limits limits_;
};

}  // namespace platform
