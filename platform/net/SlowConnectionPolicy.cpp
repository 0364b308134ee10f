/*
 * Picks the connections to close in one pass over the snapshot, then trims the remaining slow ones
 * to the allowed number.
 */
#include "platform/net/SlowConnectionPolicy.h"

#include <algorithm>

namespace platform {

std::vector<std::uintptr_t> SlowConnectionPolicy::connectionsToClose(const std::vector<Watched>& connections,
                                                                     double now) const {
    std::vector<std::uintptr_t> closed;
    if (limits_.minimumRate == 0) return closed;
    std::vector<const Watched*> slow;
    for (const Watched& connection : connections) {
        if (!connection.receiving) continue;
        const double elapsed = std::max(0.0, now - connection.requestBegan);
        // At a minimum rate of 100, a connection 0.2 seconds old owes 100 bytes and one 5 seconds
        // old owes 500.
        const double owed = static_cast<double>(limits_.minimumRate) * std::max(1.0, elapsed);
        if (static_cast<double>(connection.receivedBytes) >= owed) continue;
        // Those past the grace time are closed at once and do not count towards maxSlow.
        if (elapsed >= limits_.grace) {
            closed.push_back(connection.id);
        } else {
            slow.push_back(&connection);
        }
    }
    if (limits_.maxSlow > 0 && slow.size() > limits_.maxSlow) {
        // Slow for longest first; the newest keep their chance to send.
        std::sort(slow.begin(), slow.end(), [](const Watched* a, const Watched* b) {
            return a->requestBegan != b->requestBegan ? a->requestBegan < b->requestBegan : a->order < b->order;
        });
        // With 5 slow and maxSlow 3, entries 0 and 1 are closed.
        for (std::size_t i = 0; i < slow.size() - limits_.maxSlow; ++i) closed.push_back(slow[i]->id);
    }
    return closed;
}

}  // namespace platform
