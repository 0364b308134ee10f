#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "platform/foundation/Error.h"
#include "platform/webkit/WebPageLimits.h"
#include "platform/webkit/WebRequest.h"

namespace platform {

// Loads pages for the app's web view: through a registered URL hook when one
// takes the request, else through the engine's loader with the shared cookie
// and credential stores, accepting only the certificates of hosts in
// WebTrustOverrides. The load runs on a default-priority global queue; the
// completion runs on the main queue, unless the load was cancelled first.
class WebPageEngine {
public:
    using Completion = std::function<void(bool ok, const WebResponse& response, const Error& error)>;

    // Starts a load; the returned flag cancels it.
    static std::shared_ptr<std::atomic<bool>> load(const WebRequest& request, Completion completion,
                                                   const WebPageLimits& limits = {});
    // The same load, blocking the calling thread (benchmarks, the loading thread).
    static bool loadNow(const WebRequest& request, const std::atomic<bool>& cancelled, WebResponse* response,
                        Error* error, const WebPageLimits& limits = {});
};

}  // namespace platform
