/*
 * Keeps one set of host names for the whole process; its methods hold the mutex for as long as
 * they touch the set.
 */
#include "platform/webkit/WebTrustOverrides.h"

#include "platform/foundation/MutexLock.h"

namespace platform {

WebTrustOverrides& WebTrustOverrides::shared() {
    // Built at the first call, once, even when several threads arrive together.
    static WebTrustOverrides overrides;
    return overrides;
}

void WebTrustOverrides::acceptHost(const std::string& host) {
    MutexLock lock(mutex_);
    hosts_.insert(host);
}

bool WebTrustOverrides::isAccepted(const std::string& host) const {
    MutexLock lock(mutex_);
    return hosts_.count(host) > 0;
}

void WebTrustOverrides::reset() {
    MutexLock lock(mutex_);
    hosts_.clear();
}

}  // namespace platform
