#pragma once

#include <memory>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/net/NSURLRequest.h"
#include "platform/net/NSURLSessionDataTask.h"

namespace platform {

// The URL session: makes GET and POST tasks over libcurl. It keeps no cookies, no
// credentials and no cache of its own; every task fetches afresh. Fetches
// only https, and plain http to this machine (URLTransportPolicy).
class NSURLSession {
public:
    // The one shared session. Its first call sets the network library up and
    // should come from the main thread.
    static std::shared_ptr<NSURLSession> sharedSession();

    // A suspended task for the request whose completion runs on `queue` (the
    // main queue when null); call `resume` on it to start.
    std::shared_ptr<NSURLSessionDataTask> dataTaskWithRequest(NSURLRequest request,
                                                              std::shared_ptr<DispatchQueue> queue,
                                                              NSURLSessionDataTask::Completion completion);
};

}  // namespace platform
