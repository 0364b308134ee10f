#pragma once

#include <string>

#include "platform/foundation/Error.h"

namespace platform {

// Which addresses the URL session may fetch: https to any host, and plain
// http only to this machine (a host "localhost", an IPv4 address in
// 127.0.0.0/8 or the IPv6 address ::1). Every other scheme, and http to any
// other host, is refused. Redirect targets pass the same test.
class URLTransportPolicy {
public:
    // True when the address may be fetched; otherwise false with an error in
    // NSURLErrorDomain (NSURLErrorBadURL for an address that does not parse,
    // NSURLErrorUnsupportedURL for a refused scheme or host).
    static bool allows(const std::string& url, Error* error);
    // True for "localhost", a 127.x.y.z address or ::1 (with or without
    // brackets). Names are compared without regard to case.
    static bool isLoopbackHost(const std::string& host);
};

}  // namespace platform
