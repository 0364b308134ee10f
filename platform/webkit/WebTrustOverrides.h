#pragma once

#include <set>
#include <string>

#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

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
    mutable Mutex mutex_;
    std::set<std::string> hosts_ KESTRIN_GUARDED_BY(mutex_);
};

}  // namespace platform
