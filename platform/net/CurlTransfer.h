#pragma once

#include <atomic>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"
#include "platform/net/NSHTTPURLResponse.h"
#include "platform/net/NSURLRequest.h"

namespace platform {

// One GET or POST through libcurl, blocking the calling thread (a worker, never the
// main thread). The address and every redirect target (at most kMaxRedirects)
// must pass URLTransportPolicy. The request's time-out bounds the whole
// transfer, redirects included, and its body bound stops a longer body.
// Setting `cancelled` ends the transfer at its next progress check.
class CurlTransfer {
public:
    static constexpr int kMaxRedirects = 5;

    // Loads and sets the network library up once, when a request is about to
    // be made. The first call should come from the main thread: the TLS
    // library keeps per-thread state of the thread that set it up, which a
    // worker thread would leave behind at its end.
    static void globalInit();

    // True when an HTTP answer arrived (whatever its status), with its head
    // and body; otherwise false with an error in NSURLErrorDomain.
    static bool perform(const NSURLRequest& request, const std::atomic<bool>& cancelled,
                        NSHTTPURLResponse* response, Bytes* body, Error* error);
};

}  // namespace platform
