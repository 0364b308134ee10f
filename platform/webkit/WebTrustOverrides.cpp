#include "platform/webkit/WebTrustOverrides.h"

namespace platform {

WebTrustOverrides& WebTrustOverrides::shared() {
    static WebTrustOverrides overrides;
    return overrides;
}

void WebTrustOverrides::acceptHost(const std::string& host) {
    std::lock_guard lock(mutex_);
    hosts_.insert(host);
}

bool WebTrustOverrides::isAccepted(const std::string& host) const {
    std::lock_guard lock(mutex_);
    return hosts_.count(host) > 0;
}

void WebTrustOverrides::reset() {
    std::lock_guard lock(mutex_);
    hosts_.clear();
}

}  // namespace platform
