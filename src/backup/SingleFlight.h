#pragma once

#include <atomic>

namespace kestrin {

// One run at a time of an operation that owns shared folders (the backup
// writer, the restore): a second start while one runs is refused.
class SingleFlight {
public:
    SingleFlight() = default;
    SingleFlight(const SingleFlight&) = delete;
    SingleFlight& operator=(const SingleFlight&) = delete;

    // YES when no run was in flight; the run is then in flight until end().
    [[nodiscard]] bool tryBegin() { return !running_.exchange(true); }
    void end() { running_.store(false); }
    bool isRunning() const { return running_.load(); }

private:
    std::atomic<bool> running_{false};
};

}  // namespace kestrin
