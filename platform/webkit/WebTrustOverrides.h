#pragma once

#include <mutex>
#include <set>
#include <string>

namespace platform {

// The hosts whose untrusted certificate the app accepted (through a
// pass-through connection), for the rest of the run: the engine's page loads
// accept them and mark such pages as loaded under an override. Thread-safe.
class WebTrustOverrides {
public:
    static WebTrustOverrides& shared();

    void acceptHost(const std::string& host);
    bool isAccepted(const std::string& host) const;
    // Forgets every accepted host (tests).
    void reset();

private:
    mutable std::mutex mutex_;
    std::set<std::string> hosts_;
};

}  // namespace platform
